#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Files.h"

// A fresh folder under the temporary directory, removed again with everything in it.
// Paths are handed out in both spellings: native (UTF-8, '/') and the program's.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mjdataXXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        m_native = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // A test may have taken the write permission away.
        std::filesystem::permissions(m_native, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_native, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Native() const { return m_native; }
    // The folder in the program's spelling, with a trailing '\'.
    std::string Program() const { return platform::FromNativePath(m_native.string()) + "\\"; }

    // Writes a file below the folder; `relative` is native (UTF-8, '/').
    void Put(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
        std::filesystem::path path = m_native / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    void Put(const std::string& relative, const std::string& text) const {
        Put(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    // Leaves a local socket's file below the folder, as a server that ended leaves one.
    bool PutSocket(const std::string& relative) const {
        const std::string path = (m_native / relative).string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int handle = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool bound =
            handle >= 0 && bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (handle >= 0) close(handle);
        return bound;
    }

    std::vector<std::uint8_t> Get(const std::string& relative) const {
        std::ifstream in(m_native / relative, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(m_native / relative);
    }

private:
    std::filesystem::path m_native;
};
