#pragma once

#include <string>

// Whether a Shift-JIS text is exactly one of the prefecture names a player card may show.
bool IsPrefectureName(const std::string& text);
