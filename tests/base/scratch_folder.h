/*
 * Gives each test a private temporary folder made by mkdtemp under the system temporary path,
 * removed with everything in it when the ScratchFolder goes out of scope. It also offers two
 * helpers, one reading a whole file as bytes and one writing a string to a file. names() lists
 * only the folder's direct entries, sorted, so a test can compare the folder's contents exactly.
 * Copying is deleted so only one object ever removes the folder.
 */
#pragma once

// A folder of its own for each test, removed with everything in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace base_test {

namespace fs = std::filesystem;

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "zinga-base-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a scratch folder from " << pattern;
            return;
        }
        m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // Owner permissions are restored first so remove_all can enter and delete a folder a test
        // made read-only; errors are collected and ignored because a destructor must not fail.
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(m_path)) {
            out.push_back(entry.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    fs::path m_path;
};

inline std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace base_test
