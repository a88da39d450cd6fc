#pragma once

#include <cstdlib>
#include <string>

// A file of the source tree, native spelling: the test runner names the tree in MJ_SOURCE_DIR;
// without it the path is taken from the current directory.
inline std::string SourcePath(const std::string& relative) {
    const char* root = std::getenv("MJ_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/" + relative;
}
