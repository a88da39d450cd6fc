// Wall-position and player-profile messages from outside: a wall position read from any
// message is one of the wall's 136 places, and the profile's counters come back through the
// writer unchanged.
#include <cstdint>
#include <string>

#include "data/BitCodec.h"
#include "data/TableMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    MessageDict dict;
    BitCodec::GetStringMap(text, 0, dict);

    CWallPositionMessage wall(CWallPosition(2, 5, true));
    wall.ReadMessage(dict);
    const CWallPosition& position = wall.position;
    if (position.y < 0 || position.y > CWallPositionMessage::kLastWallSide || position.t < 0 ||
        position.t > CWallPositionMessage::kLastWallStack) {
        __builtin_trap();
    }
    if (CWallPosition::FromIndex(position.Index()).Index() != position.Index()) {
        __builtin_trap();
    }

    CPlayerProfile profile;
    profile.ReadMessage(dict);
    MessageDict written;
    profile.WriteMessage(written);
    CPlayerProfile back;
    back.ReadMessage(written);
    if (back.no != profile.no || back.lv != profile.lv || back.ex != profile.ex ||
        back.w != profile.w || back.w2 != profile.w2 || back.sc != profile.sc ||
        back.ht != profile.ht || back.md != profile.md || back.bl != profile.bl ||
        back.mf != profile.mf || back.cp != profile.cp) {
        __builtin_trap();
    }
    return 0;
}
