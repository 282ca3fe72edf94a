// The REGEDIT4 registry file: parsing, writing, atomic replacement and damaged files.

#include <platform/paths.h>
#include <platform/registry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/file_size_limit.h"
#include "../support/scoped_env.h"
#include "../support/temp_folder.h"

namespace fs = std::filesystem;
using platform::Registry;
using platform::RegistryFile;
using platform::RegistryStatus;
using platform::RegistryValue;

namespace {

std::optional<RegistryFile> parse(const std::string& text,
                                  RegistryFile::ParseError* error = nullptr) {
    return RegistryFile::parse(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.valid()); }
    void write(const std::string& text) {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }

    test_support::TempFolder scratch{"zinga-reg"};
    fs::path folder = scratch.path;
    fs::path file = folder / "registry.reg";
    test_support::ScopedEnv registryPath{"ZINGA_REGISTRY", file.string()};
    Registry registry;
};

constexpr const char* kEmail = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Zinga\\EmailSystem";

} // namespace

TEST(RegistryFileParse, ReadsEveryValueForm) {
    auto file = parse("REGEDIT4\r\n"
                      "\r\n"
                      "; a comment\r\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Zinga\\EmailSystem]\r\n"
                      "\"Path\"=\"C:\\\\EUDORA\\\\\"\r\n"
                      "\"Quote\"=\"say \\\"hi\\\"\"\r\n"
                      "\"EmailType\"=dword:00000005\r\n"
                      "\"Blob\"=hex:05,01,00,\\\r\n"
                      "  00\r\n"
                      "\"Expand\"=hex(2):41,00\r\n"
                      "@=\"default\"\r\n"
                      "\"Gone\"=\"x\"\r\n"
                      "\"Gone\"=-\r\n");
    ASSERT_TRUE(file);
    const std::string key = "hkey_local_machine\\software\\korvane\\zinga\\emailsystem";
    EXPECT_EQ(file->findValue(key, "path")->text, "C:\\EUDORA\\");
    EXPECT_EQ(file->findValue(key, "Quote")->text, "say \"hi\"");
    EXPECT_EQ(file->findValue(key, "EmailType")->dword, 5u);
    EXPECT_EQ(file->findValue(key, "Blob")->bytes, (std::vector<std::uint8_t>{5, 1, 0, 0}));
    EXPECT_EQ(file->findValue(key, "Expand")->hexType, 2u);
    EXPECT_EQ(file->findValue(key, "")->text, "default");
    EXPECT_EQ(file->findValue(key, "Gone"), nullptr);
    EXPECT_EQ(file->findValue(key, "EmailType")->rawBytes(),
              (std::vector<std::uint8_t>{5, 0, 0, 0}));
    EXPECT_EQ(file->findValue(key, "Path")->rawBytes().back(), 0);
}

TEST(RegistryFileParse, AcceptsVersionFiveHeaderAndKeyDeletion) {
    auto file = parse("Windows Registry Editor Version 5.00\n\n[A\\B]\n\"x\"=\"1\"\n[A\\B\\C]\n"
                      "\"y\"=\"2\"\n[-A\\B]\n\"z\"=\"3\"\n[D]\n");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->findKey("A\\B"), nullptr);
    EXPECT_EQ(file->findKey("A\\B\\C"), nullptr);
    EXPECT_NE(file->findKey("D"), nullptr);
}

TEST(RegistryFileParse, RefusesBrokenFilesWithTheLine) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"", 0},
        {"not a registry\n", 1},
        {"REGEDIT4\n\"v\"=\"outside a key\"\n", 2},
        {"REGEDIT4\n[K\n", 2},
        {"REGEDIT4\n[K]\n\"v\"=\"open\n", 3},
        {"REGEDIT4\n[K]\n\"v\"=dword:123456789\n", 3},
        {"REGEDIT4\n[K]\n\"v\"=dword:xyz\n", 3},
        {"REGEDIT4\n[K]\n\"v\"=hex:1,2\n", 3},
        {"REGEDIT4\n[K]\n\"v\"=hex:01,\\\n", 3},
        {"REGEDIT4\n[K]\n\"v\"=hex(zz):01\n", 3},
        {"REGEDIT4\n[K]\nv=1\n", 3},
        {"REGEDIT4\n[K]\n\"v\"\"1\"\n", 3},
        {"REGEDIT4\n[K\\\\L]\n", 2},
    };
    for (const auto& [text, line] : cases) {
        RegistryFile::ParseError error;
        EXPECT_FALSE(parse(text, &error)) << text;
        EXPECT_EQ(error.line, line) << text;
        EXPECT_FALSE(error.message.empty());
    }
}

TEST(RegistryFileParse, WritesWhatItReads) {
    RegistryFile file;
    RegistryValue text;
    text.name = "Path";
    text.text = "C:\\EUDORA\\ \"quoted\"";
    file.setValue(kEmail, text);
    RegistryValue number;
    number.name = "EmailType";
    number.kind = RegistryValue::Kind::Dword;
    number.dword = 0xdeadbeef;
    file.setValue(kEmail, number);
    RegistryValue blob;
    blob.name = "Blob";
    blob.kind = RegistryValue::Kind::Binary;
    for (int i = 0; i < 100; ++i)
        blob.bytes.push_back(static_cast<std::uint8_t>(i * 7));
    file.setValue(kEmail, blob);

    const std::string written = file.serialize();
    EXPECT_EQ(written.substr(0, 10), "REGEDIT4\r\n");
    EXPECT_NE(written.find("\"Path\"=\"C:\\\\EUDORA\\\\ \\\"quoted\\\"\"\r\n"), std::string::npos);
    EXPECT_NE(written.find("\"EmailType\"=dword:deadbeef\r\n"), std::string::npos);
    EXPECT_NE(written.find(",\\\r\n  "), std::string::npos); // long binary values wrap
    auto again = parse(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->findValue(kEmail, "Path")->text, text.text);
    EXPECT_EQ(again->findValue(kEmail, "EmailType")->dword, 0xdeadbeefu);
    EXPECT_EQ(again->findValue(kEmail, "Blob")->bytes, blob.bytes);
    EXPECT_EQ(again->serialize(), written);
}

TEST_F(RegistryTest, DefaultPathFollowsTheEnvironment) {
    EXPECT_EQ(Registry::defaultPath(), file);
    const auto noRegistry = test_support::ScopedEnv::unset("ZINGA_REGISTRY");
    const test_support::ScopedEnv configHome("XDG_CONFIG_HOME", (folder / "config").string());
    EXPECT_EQ(Registry::defaultPath(), folder / "config" / "zinga" / "registry.reg");
}

TEST_F(RegistryTest, ValuesAreWrittenAndReadBackByType) {
    RegistryStatus status;
    EXPECT_FALSE(registry.readString(kEmail, "Path", &status));
    EXPECT_EQ(status, RegistryStatus::NotFound);
    EXPECT_FALSE(registry.keyExists(kEmail));

    EXPECT_EQ(registry.writeString(kEmail, "Path", "/opt/eudora/"), RegistryStatus::Ok);
    EXPECT_EQ(registry.writeDword(kEmail, "EmailType", 5), RegistryStatus::Ok);
    EXPECT_EQ(registry.writeBinary(kEmail, "Blob", {1, 2, 3}), RegistryStatus::Ok);
    EXPECT_TRUE(registry.keyExists(kEmail));
    EXPECT_TRUE(registry.keyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane")); // a parent key
    EXPECT_FALSE(registry.keyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Korv"));
    EXPECT_EQ(registry.readString(kEmail, "PATH"), "/opt/eudora/");
    EXPECT_EQ(registry.readDword(kEmail, "EmailType"), 5u);
    EXPECT_EQ(registry.readBinary(kEmail, "Blob"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(registry.readDword(kEmail, "Path", &status));
    EXPECT_EQ(status, RegistryStatus::WrongType);
    EXPECT_EQ(registry.deleteValue(kEmail, "Blob"), RegistryStatus::Ok);
    EXPECT_FALSE(registry.readBinary(kEmail, "Blob"));
    EXPECT_EQ(registry.deleteValue(kEmail, "Blob"), RegistryStatus::NotFound);

    // The file is plain REGEDIT4 text a user can read.
    const std::string text = readFile(file);
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Zinga\\EmailSystem]"),
              std::string::npos);
    EXPECT_NE(text.find("\"EmailType\"=dword:00000005"), std::string::npos);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(RegistryTest, EditsMadeOutsideAreSeenAtOnce) {
    EXPECT_EQ(registry.writeString(kEmail, "Path", "a"), RegistryStatus::Ok);
    write(std::string("REGEDIT4\n\n[") + kEmail + "]\n\"Path\"=\"b\"\n");
    EXPECT_EQ(registry.readString(kEmail, "Path"), "b");
}

TEST_F(RegistryTest, UnparsableFileIsReportedAndKept) {
    const std::string broken = "this is not a registry file\n";
    write(broken);
    RegistryStatus status;
    EXPECT_FALSE(registry.readString(kEmail, "Path", &status));
    EXPECT_EQ(status, RegistryStatus::Unparsable);
    EXPECT_FALSE(registry.keyExists(kEmail, &status));
    EXPECT_EQ(status, RegistryStatus::Unparsable);
    EXPECT_EQ(registry.writeString(kEmail, "Path", "x"), RegistryStatus::Unparsable);
    EXPECT_EQ(registry.writeDword(kEmail, "EmailType", 1), RegistryStatus::Unparsable);
    EXPECT_EQ(readFile(file), broken);
}

TEST_F(RegistryTest, FailedWriteLeavesTheOldFile) {
    EXPECT_EQ(registry.writeString(kEmail, "Path", "keep"), RegistryStatus::Ok);
    const std::string before = readFile(file);
    {
        // The new file cannot be written out: no file may grow past 1 KiB, and the
        // new value alone is longer.
        const test_support::FileSizeLimit limit(1024);
        EXPECT_EQ(registry.writeString(kEmail, "Path", std::string(4096, 'x')),
                  RegistryStatus::IoError);
    }
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(registry.readString(kEmail, "Path"), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no half-written file is left beside it";

    // A registry whose folder is a file cannot be written either.
    Registry blocked(folder / "registry.reg" / "inner.reg");
    EXPECT_EQ(blocked.writeString(kEmail, "Path", "x"), RegistryStatus::IoError);
    EXPECT_EQ(readFile(file), before);
}

TEST_F(RegistryTest, WritesCreateTheFolder) {
    Registry nested(folder / "a" / "b" / "registry.reg");
    EXPECT_EQ(nested.writeString(kEmail, "Path", "x"), RegistryStatus::Ok);
    EXPECT_EQ(nested.readString(kEmail, "Path"), "x");
}

TEST_F(RegistryTest, InstallDefaultsFillOnlyMissingValues) {
    const test_support::ScopedEnv dataHome("XDG_DATA_HOME", (folder / "data").string());
    EXPECT_EQ(registry.writeDword(kEmail, "EmailType", 2), RegistryStatus::Ok);
    EXPECT_EQ(platform::writeInstallDefaults(registry), RegistryStatus::Ok);
    EXPECT_EQ(registry.readDword(kEmail, "EmailType"), 2u);
    const std::string data = (folder / "data" / "zinga").string() + "/";
    EXPECT_EQ(registry.readString(kEmail, "NNDBPath"), data);
    EXPECT_EQ(registry.readString(kEmail, "NNDBName"), "nndbase.txt");
    EXPECT_EQ(registry.readString(platform::kRecipientDatabaseKey, "Recip"), data);
    EXPECT_EQ(registry.readString(platform::kRecipientDatabaseKey, "Recipient DataBase"),
              "recip.dat");
    EXPECT_TRUE(registry.readString(platform::kZingaKey, "CDROM"));
}

TEST_F(RegistryTest, TheFirstStartFindsTheMediaOfTheInstallation) {
    const test_support::ScopedEnv dataHome("XDG_DATA_HOME", (folder / "data").string());
    const std::filesystem::path media = folder / "share" / "zinga";
    std::filesystem::create_directories(media / "Icons");
    const test_support::ScopedEnv dataDir("ZINGA_DATA_DIR", media.string());
    EXPECT_EQ(platform::writeInstallDefaults(registry), RegistryStatus::Ok);
    EXPECT_EQ(registry.readString(platform::kZingaKey, "CDROM"), media.string());
}

TEST_F(RegistryTest, WritesKeepTheFilesPermissions) {
    ASSERT_EQ(registry.writeString(kEmail, "Path", "one"), RegistryStatus::Ok);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(registry.writeString(kEmail, "Path", "two"), RegistryStatus::Ok);
    EXPECT_EQ(registry.readString(kEmail, "Path"), "two");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1);
}
