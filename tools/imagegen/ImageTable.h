#pragma once

#include <string>
#include <vector>

// One row of the image size table: entry path ('/' separated, relative to the
// image folder) and the picture's size.
struct CImageEntry {
    std::string path;
    int width = 0;
    int height = 0;
};

// Reads "path,width,height" lines; '#' starts a comment line.
// 0 on success, 1 when the file cannot be read, 2 for a malformed line.
int ReadImageTable(const std::string& file, std::vector<CImageEntry>& entries, std::string& error);
