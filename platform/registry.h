#pragma once

// The registry stand-in: keys and values kept in a REGEDIT4 text file that a user
// can read, edit, and fill by importing a .reg export.
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Korvane\Zinga\EmailSystem]
//   "Path"="C:\\EUDORA\\"
//   "EmailType"=dword:00000005
//   "Blob"=hex:05,01,00,00
//
// The file is $ZINGA_REGISTRY when set, else $XDG_CONFIG_HOME/zinga/registry.reg
// (~/.config/zinga/registry.reg). Every call reads the file afresh, so edits made
// outside the program are seen at once. Writes go to a temporary file in the same
// folder that is renamed into place. A file that cannot be parsed is reported on
// standard error and through the returned status, and is never replaced: reads
// then find nothing and writes fail.
//
// Key paths and value names compare without regard to case, as the system whose
// registry this stands in for does. Key paths are written with "\" separators
// ("HKEY_LOCAL_MACHINE\SOFTWARE\Korvane\Zinga"). The default value has the name "".

#include "registry_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The key of the product and its two subkeys.
inline constexpr const char* kZingaKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Zinga";
inline constexpr const char* kEmailSystemKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Zinga\\EmailSystem";
inline constexpr const char* kRecipientDatabaseKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Zinga\\Recipient DataBase";

enum class RegistryStatus {
    Ok,
    NotFound,   // the key or value does not exist (or no file exists yet)
    WrongType,  // the value exists with another type
    Unparsable, // the file exists but is not a registry file; it is left as it is
    IoError,    // the file could not be read or written
};

const char* registryStatusText(RegistryStatus status);

class Registry {
public:
    // The file used when nothing else is said (see above).
    static std::filesystem::path defaultPath();

    Registry(); // uses defaultPath() as it is at each call
    explicit Registry(std::filesystem::path file);

    const std::filesystem::path& file() const { return m_file; }

    bool keyExists(const std::string& key, RegistryStatus* status = nullptr) const;

    // Typed reads: nullopt with the reason in *status.
    std::optional<std::string> readString(const std::string& key, const std::string& name,
                                          RegistryStatus* status = nullptr) const;
    std::optional<std::uint32_t> readDword(const std::string& key, const std::string& name,
                                           RegistryStatus* status = nullptr) const;
    std::optional<std::vector<std::uint8_t>> readBinary(const std::string& key,
                                                        const std::string& name,
                                                        RegistryStatus* status = nullptr) const;
    // The value as the raw bytes a registry query fills a buffer with: a string
    // with its terminating zero, a dword as 4 little-endian bytes, binary as is.
    std::optional<RegistryValue> readValue(const std::string& key, const std::string& name,
                                           RegistryStatus* status = nullptr) const;

    // Writes create the key (and the file and its folder) when needed.
    RegistryStatus writeString(const std::string& key, const std::string& name,
                               const std::string& value);
    RegistryStatus writeDword(const std::string& key, const std::string& name, std::uint32_t value);
    RegistryStatus writeBinary(const std::string& key, const std::string& name,
                               const std::vector<std::uint8_t>& value);
    RegistryStatus writeValue(const std::string& key, const RegistryValue& value);
    RegistryStatus deleteValue(const std::string& key, const std::string& name);

    // Reads the whole file. A missing file is an empty registry (status NotFound).
    std::optional<RegistryFile> load(RegistryStatus* status = nullptr) const;
    // Replaces the file atomically with `contents`.
    RegistryStatus save(const RegistryFile& contents) const;

private:
    std::filesystem::path path() const;

    std::filesystem::path m_file; // empty: defaultPath() at each call
};

// Writes, for each value an installation would have set, the default when the
// value is missing: EmailType 0, NNDBPath and NNDBName (the nickname file in the
// user data folder), Recip and "Recipient DataBase" (the recipient database in the
// user data folder), CDROM. Existing values are left alone.
RegistryStatus writeInstallDefaults(Registry& registry);

} // namespace platform
