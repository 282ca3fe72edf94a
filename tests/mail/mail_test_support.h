#pragma once

// Shared set-up for the mail tests: a private temporary folder that holds the
// registry file ($ZINGA_REGISTRY), the user data and config folders, and helpers
// to fill the registry and drive dialogs by objectName.

#include <platform/registry.h>

#include <QAbstractButton>
#include <QDialog>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>

#include "../support/scoped_env.h"
#include "../support/temp_folder.h"
#include "../support/wait_until.h"

namespace mail_test {

namespace fs = std::filesystem;

// The mail tests' scratch folder (see tests/support/temp_folder.h).
class TempFolder {
public:
    TempFolder() {
        if (!m_folder.valid())
            throw std::runtime_error("mkdtemp failed");
    }
    const fs::path& path() const { return m_folder.path; }
    std::string str(const std::string& child = {}) const {
        return child.empty() ? m_folder.path.string() : m_folder.str(child);
    }

private:
    test_support::TempFolder m_folder{"zinga-mail"};
};

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A fixture with its own registry and data folders. The recipient database and
// the nickname file live in the temporary folder.
class MailEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(temp.path() / "db");
        fs::create_directories(temp.path() / "eudora");
        setString(platform::kRecipientDatabaseKey, "Recip", temp.str("db") + "/");
        setString(platform::kRecipientDatabaseKey, "Recipient DataBase", "recip.dat");
    }

    void setString(const char* key, const char* name, const std::string& value) {
        ASSERT_EQ(registry.writeString(key, name, value), platform::RegistryStatus::Ok);
    }
    void setType(std::uint32_t type) {
        ASSERT_EQ(registry.writeDword(platform::kEmailSystemKey, "EmailType", type),
                  platform::RegistryStatus::Ok);
    }
    // The Eudora values: folder, executable, nickname folder and file.
    void setEudora(const std::string& exeName = "eudora") {
        setString(platform::kEmailSystemKey, "Path", temp.str("eudora") + "/");
        setString(platform::kEmailSystemKey, "ExeName", exeName);
        setString(platform::kEmailSystemKey, "NNDBPath", temp.str("eudora") + "/");
        setString(platform::kEmailSystemKey, "NNDBName", "nndbase.txt");
    }
    // Sets an environment variable until the test ends.
    void setEnv(const std::string& name, const std::string& value) {
        m_environment.emplace_back(name, value);
    }
    std::string databasePath() const { return temp.str("db") + "/recip.dat"; }
    std::string nicknamePath() const { return temp.str("eudora") + "/nndbase.txt"; }

    TempFolder temp;
    // Restored when the test ends, so no test sees another's folders.
    test_support::ScopedEnv registryFile{"ZINGA_REGISTRY", temp.str("registry.reg")};
    test_support::ScopedEnv dataHome{"XDG_DATA_HOME", temp.str("data")};
    test_support::ScopedEnv configHome{"XDG_CONFIG_HOME", temp.str("config")};
    platform::Registry registry;

private:
    std::vector<test_support::ScopedEnv> m_environment;
};

template <typename T = QWidget> T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no child named " << name;
    return found;
}

inline void click(QWidget& dialog, const char* name) {
    if (auto* button = child<QAbstractButton>(dialog, name))
        button->click();
}

// Waits until `count` argument files (*.args) exist in `folder`; false only when they
// have not come after a bound far beyond any program start.
inline bool waitForFiles(const fs::path& folder, std::size_t count) {
    return test_support::waitUntil([&] {
        std::size_t n = 0;
        std::error_code error;
        for (auto it = fs::directory_iterator(folder, error);
             !error && it != fs::directory_iterator(); ++it) {
            if (it->path().extension() == ".args")
                ++n;
        }
        return n >= count;
    });
}

// A stand-in program that records its arguments, one per line, in
// <folder>/<pid>.args (written to a temporary name first, then renamed).
inline std::string writeRecordingProgram(const fs::path& programPath, const fs::path& folder) {
    fs::create_directories(folder);
    writeFile(programPath, "#!/bin/sh\n"
                           "out=\"" +
                               folder.string() +
                               "/$$\"\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                               "mv \"$out.tmp\" \"$out.args\"\n");
    fs::permissions(programPath, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    return programPath.string();
}

// The recorded argument lists, sorted.
inline std::vector<std::string> recordedRuns(const fs::path& folder) {
    std::vector<std::string> runs;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".args")
            runs.push_back(readFile(entry.path()));
    }
    std::sort(runs.begin(), runs.end());
    return runs;
}

} // namespace mail_test
