/*
 * Parses a text table of picture paths and sizes into CImageEntry rows, stopping at the first bad
 * line with a message that names the file and line.
 */
#include "tools/imagegen/ImageTable.h"

#include <fstream>
#include <sstream>

int ReadImageTable(const std::string& file, std::vector<CImageEntry>& entries, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file;
        return 1;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts every line, skipped ones too, so messages give the real line number.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        CImageEntry entry;
        std::string width;
        std::string height;
        if (!std::getline(fields, entry.path, ',') || !std::getline(fields, width, ',') ||
            !std::getline(fields, height)) {
            error = file + ":" + std::to_string(number) + ": expected path,width,height";
            return 2;
        }
        try {
            // std::stoi ignores leading spaces and anything after the digits, so "12px" reads as
            // 12.
            entry.width = std::stoi(width);
            entry.height = std::stoi(height);
        } catch (const std::exception&) {
            error = file + ":" + std::to_string(number) + ": bad size";
            return 2;
        }
        if (entry.width <= 0 || entry.height <= 0) {
            error = file + ":" + std::to_string(number) + ": size must be positive";
            return 2;
        }
        // Rows are appended; earlier rows stay in entries when a later line fails.
        entries.push_back(entry);
    }
    return 0;
}
