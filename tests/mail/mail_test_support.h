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

namespace mail_test {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "zinga-mail-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = name.data();
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }
    std::string str(const std::string& child = {}) const {
        return child.empty() ? m_path.string() : (m_path / child).string();
    }

private:
    fs::path m_path;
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
        setenv("ZINGA_REGISTRY", temp.str("registry.reg").c_str(), 1);
        setenv("XDG_DATA_HOME", temp.str("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", temp.str("config").c_str(), 1);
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
    std::string databasePath() const { return temp.str("db") + "/recip.dat"; }
    std::string nicknamePath() const { return temp.str("eudora") + "/nndbase.txt"; }

    TempFolder temp;
    platform::Registry registry;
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

// Waits (bounded) until `count` files exist in `folder`.
inline bool waitForFiles(const fs::path& folder, std::size_t count) {
    for (int i = 0; i < 500; ++i) {
        std::size_t n = 0;
        std::error_code error;
        for (auto it = fs::directory_iterator(folder, error);
             !error && it != fs::directory_iterator(); ++it) {
            if (it->path().extension() == ".args")
                ++n;
        }
        if (n >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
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
