#pragma once

// A scratch folder of its own under $TMPDIR for one test, removed with everything in it
// when the test is done.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace test_support {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "zinga-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a scratch folder from " << pattern;
            return;
        }
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) {
            std::filesystem::remove_all(path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The path of `name` inside the folder.
    std::string str(const std::string& name) const { return (path / name).string(); }
    bool valid() const { return !path.empty(); }

    std::filesystem::path path; // empty when the folder could not be made
};

} // namespace test_support
