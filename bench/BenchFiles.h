#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "data/QuestionHand.h"
#include "platform/Files.h"

// A fresh folder under the temporary directory for a benchmark's files, removed again with
// everything in it. IsMade is false when it could not be made.
class BenchFolder {
public:
    explicit BenchFolder(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) m_native = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        if (!m_native.empty()) std::filesystem::remove_all(m_native, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    bool IsMade() const { return !m_native.empty(); }
    const std::filesystem::path& Native() const { return m_native; }
    // The folder in the program's spelling.
    std::string Program() const { return platform::FromNativePath(m_native.string()); }

private:
    std::filesystem::path m_native;
};

// Dates a file as put in place an hour ago, as a player's file is: no later write can share
// its time of change, so the program keeps what it found of it.
inline void DateAnHourAgo(const std::filesystem::path& file) {
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

// A problem file of the largest size the program takes, of the built records over and over;
// `change`, when given, edits each record (by its index) as it is laid. Empty when the built
// file cannot be read.
inline std::vector<char> LargestProblemFile(
    const std::function<void(std::size_t index, char* record)>& change = nullptr) {
    std::ifstream in(platform::ToNativePath(platform::ExecutableFolder()) + "/" + PROBLEM_FILE_NAME,
                     std::ios::binary);
    const std::vector<char> built((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    const std::size_t builtRecords = built.size() / PROBLEM_RECORD_SIZE;
    std::vector<char> file;
    if (builtRecords == 0) return file;
    file.resize(static_cast<std::size_t>(PROBLEM_LARGEST_FILE));
    for (std::size_t i = 0; i < static_cast<std::size_t>(PROBLEM_MAX_RECORDS); ++i) {
        char* record = file.data() + i * PROBLEM_RECORD_SIZE;
        std::copy_n(built.data() + i % builtRecords * PROBLEM_RECORD_SIZE, PROBLEM_RECORD_SIZE,
                    record);
        if (change) change(i, record);
    }
    return file;
}
