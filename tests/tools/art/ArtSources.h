#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Where the checks find the built data: the archives beside the program, read through the
// file object as the program reads them, and the tables in the source tree. Names here are
// UTF-8 with '\\' between folders; they are spelled in Shift-JIS for the archives.

// Reads a file of the data root ("image\\qzs\\正解.psd"); empty when it cannot be read.
std::vector<std::uint8_t> ReadDataFile(const std::string& name);

// Every entry of an archive beside the program ("image.qzd"), in UTF-8.
std::vector<std::string> ListArchive(const std::string& archive);

// The effect list "param\\selist.txt": list number -> sound file name as written.
std::map<int, std::string> ReadEffectList();

// The size table of the image generator: entry below "image\\" -> (width, height).
std::map<std::string, std::pair<int, int>> ReadSizeTable();
