#include "mahjong/Prefecture.h"

#include <set>

namespace {

// Shift-JIS bytes of the names, in list order.
const char* const kPrefectureNames[] = {
    "\x96\x6B\x8A\x43\x93\xB9",  // 北海道,
    "\x90\xC2\x90\x58",  // 青森,
    "\x8A\xE2\x8E\xE8",  // 岩手,
    "\x8B\x7B\x8F\xE9",  // 宮城,
    "\x8F\x48\x93\x63",  // 秋田,
    "\x8E\x52\x8C\x60",  // 山形,
    "\x95\x9F\x93\x87",  // 福島,
    "\x88\xEF\x8F\xE9",  // 茨城,
    "\x93\xC8\x96\xD8",  // 栃木,
    "\x8C\x51\x94\x6E",  // 群馬,
    "\x8D\xE9\x8B\xCA",  // 埼玉,
    "\x90\xE7\x97\x74",  // 千葉,
    "\x93\x8C\x8B\x9E",  // 東京,
    "\x90\x5F\x93\xDE\x90\xEC",  // 神奈川,
    "\x90\x56\x8A\x83",  // 新潟,
    "\x8E\x52\x97\x9C",  // 山梨,
    "\x92\xB7\x96\xEC",  // 長野,
    "\x90\xC3\x89\xAA",  // 静岡
};

}  // namespace

bool IsPrefectureName(const std::string& text)
{
    static const std::set<std::string> names(std::begin(kPrefectureNames), std::end(kPrefectureNames));
    return names.count(text) != 0;
}
