/*
 * Appends the enumerator names of the hand-shape, command and call enums to a caller's string, for
 * debug text. Each table lists its names in enumerator order, so a value indexes its own name.
 */
#include "mahjong/Commands.h"

#include <iterator>

namespace {

template <size_t N>
std::string& AppendName(std::string& text, const char* const (&names)[N], int value) {
    // N is the table's own length, so a value outside 0..N-1 appends "unknown" rather than reading
    // past the table.
    if (value < 0 || static_cast<size_t>(value) >= N) {
        return text.append("unknown");
    }
    return text.append(names[value]);
}

const char* const kHandShapeNames[] = {
    "QZ_ALGEBRA_NONE", "SMALL_MONO", "SMALL_DI",  "SMALL_TRI",     "SMALL_TETRA_A", "SMALL_TETRA_B",
    "LARGE_MONO",      "LARGE_DI",   "LARGE_TRI", "LARGE_TETRA_A", "LARGE_TETRA_B"};
// A new enumerator needs its name at the same position here.
const char* const kCommandNames[] = {"COM_CHI",   "COM_PON",    "COM_KAN",
                                     "COM_REACH", "COM_RON",    "COM_TSUMO",
                                     "COM_99",    "COM_CANCEL", "COM_UNSELECTED"};
const char* const kCallNames[] = {"CAN_CHI_Oxx", "CAN_CHI_xOx", "CAN_CHI_xxO", "CAN_PON",
                                  "CAN_MINKAN",  "CAN_ANKAN",   "CAN_KAKAN"};

}  // namespace

std::string& HandShapeClassText(std::string& text, int value) {
    return AppendName(text, kHandShapeNames, value);
}
std::string& PlayerCommandText(std::string& text, int value) {
    return AppendName(text, kCommandNames, value);
}
std::string& CallOptionText(std::string& text, int value) {
    return AppendName(text, kCallNames, value);
}
