#include "registry.h"

#include "paths.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "base/atomic_file.h"
#include "base/file_io.h"

namespace platform {

const char* registryStatusText(RegistryStatus status) {
    switch (status) {
    case RegistryStatus::Ok: return "ok";
    case RegistryStatus::NotFound: return "not found";
    case RegistryStatus::WrongType: return "value of another type";
    case RegistryStatus::Unparsable: return "registry file cannot be parsed";
    case RegistryStatus::IoError: return "registry file cannot be read or written";
    }
    return "unknown";
}

std::filesystem::path Registry::defaultPath() {
    const char* explicitPath = std::getenv("ZINGA_REGISTRY");
    if (explicitPath && *explicitPath)
        return std::filesystem::path(explicitPath);
    return userConfigDir() / "registry.reg";
}

Registry::Registry() = default;
Registry::Registry(std::filesystem::path file) : m_file(std::move(file)) {}

std::filesystem::path Registry::path() const {
    return m_file.empty() ? defaultPath() : m_file;
}

std::optional<RegistryFile> Registry::load(RegistryStatus* status) const {
    auto report = [&](RegistryStatus s) {
        if (status)
            *status = s;
    };
    const std::filesystem::path file = path();
    const base::FileBytes read = base::readFile(file, RegistryFile::kMaxFileSize);
    switch (read.status) {
    case base::ReadStatus::Ok: break;
    case base::ReadStatus::Missing: report(RegistryStatus::NotFound); return RegistryFile{};
    case base::ReadStatus::Failed: report(RegistryStatus::IoError); return std::nullopt;
    case base::ReadStatus::TooLarge:
        std::fprintf(stderr, "zinga: registry file %s is too large; it is left unchanged\n",
                     file.c_str());
        report(RegistryStatus::Unparsable);
        return std::nullopt;
    }
    RegistryFile::ParseError parseError;
    auto parsed = RegistryFile::parse(read.bytes, &parseError);
    if (!parsed) {
        std::fprintf(stderr,
                     "zinga: registry file %s cannot be parsed (line %zu: %s); it is left "
                     "unchanged\n",
                     file.c_str(), parseError.line, parseError.message.c_str());
        report(RegistryStatus::Unparsable);
        return std::nullopt;
    }
    report(RegistryStatus::Ok);
    return parsed;
}

RegistryStatus Registry::save(const RegistryFile& contents) const {
    const std::filesystem::path file = path();
    std::error_code error;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), error);
    // The registry keeps the mode its owner gave it; a new one is made as any new file.
    const base::IoStatus written =
        base::replaceFile(file, contents.serialize(), base::FileMode::keepExisting());
    if (!written.ok()) {
        std::fprintf(stderr, "zinga: %s\n", written.message.c_str());
        return RegistryStatus::IoError;
    }
    return RegistryStatus::Ok;
}

bool Registry::keyExists(const std::string& key, RegistryStatus* status) const {
    RegistryStatus loadStatus;
    auto file = load(&loadStatus);
    if (!file || loadStatus != RegistryStatus::Ok) {
        if (status)
            *status = file ? RegistryStatus::NotFound : loadStatus;
        return false;
    }
    for (const RegistryKey& k : file->keys()) {
        if (registryNameEquals(k.path, key) ||
            (k.path.size() > key.size() && k.path[key.size()] == '\\' &&
             registryNameEquals(std::string_view(k.path).substr(0, key.size()), key))) {
            if (status)
                *status = RegistryStatus::Ok;
            return true;
        }
    }
    if (status)
        *status = RegistryStatus::NotFound;
    return false;
}

std::optional<RegistryValue> Registry::readValue(const std::string& key, const std::string& name,
                                                 RegistryStatus* status) const {
    RegistryStatus loadStatus;
    auto file = load(&loadStatus);
    if (!file) {
        if (status)
            *status = loadStatus;
        return std::nullopt;
    }
    const RegistryValue* value = file->findValue(key, name);
    if (!value) {
        if (status)
            *status = RegistryStatus::NotFound;
        return std::nullopt;
    }
    if (status)
        *status = RegistryStatus::Ok;
    return *value;
}

std::optional<std::string> Registry::readString(const std::string& key, const std::string& name,
                                                RegistryStatus* status) const {
    auto value = readValue(key, name, status);
    if (!value)
        return std::nullopt;
    if (value->kind != RegistryValue::Kind::String) {
        if (status)
            *status = RegistryStatus::WrongType;
        return std::nullopt;
    }
    return value->text;
}

std::optional<std::uint32_t> Registry::readDword(const std::string& key, const std::string& name,
                                                 RegistryStatus* status) const {
    auto value = readValue(key, name, status);
    if (!value)
        return std::nullopt;
    if (value->kind != RegistryValue::Kind::Dword) {
        if (status)
            *status = RegistryStatus::WrongType;
        return std::nullopt;
    }
    return value->dword;
}

std::optional<std::vector<std::uint8_t>> Registry::readBinary(const std::string& key,
                                                              const std::string& name,
                                                              RegistryStatus* status) const {
    auto value = readValue(key, name, status);
    if (!value)
        return std::nullopt;
    if (value->kind != RegistryValue::Kind::Binary) {
        if (status)
            *status = RegistryStatus::WrongType;
        return std::nullopt;
    }
    return value->bytes;
}

RegistryStatus Registry::writeValue(const std::string& key, const RegistryValue& value) {
    RegistryStatus loadStatus;
    auto file = load(&loadStatus);
    if (!file)
        return loadStatus; // never replace a file we could not read
    file->setValue(key, value);
    return save(*file);
}

RegistryStatus Registry::writeString(const std::string& key, const std::string& name,
                                     const std::string& text) {
    RegistryValue value;
    value.name = name;
    value.kind = RegistryValue::Kind::String;
    value.text = text;
    return writeValue(key, value);
}

RegistryStatus Registry::writeDword(const std::string& key, const std::string& name,
                                    std::uint32_t number) {
    RegistryValue value;
    value.name = name;
    value.kind = RegistryValue::Kind::Dword;
    value.dword = number;
    return writeValue(key, value);
}

RegistryStatus Registry::writeBinary(const std::string& key, const std::string& name,
                                     const std::vector<std::uint8_t>& bytes) {
    RegistryValue value;
    value.name = name;
    value.kind = RegistryValue::Kind::Binary;
    value.bytes = bytes;
    return writeValue(key, value);
}

RegistryStatus Registry::deleteValue(const std::string& key, const std::string& name) {
    RegistryStatus loadStatus;
    auto file = load(&loadStatus);
    if (!file)
        return loadStatus;
    if (!file->deleteValue(key, name))
        return RegistryStatus::NotFound;
    return save(*file);
}

RegistryStatus writeInstallDefaults(Registry& registry) {
    RegistryStatus loadStatus;
    auto file = registry.load(&loadStatus);
    if (!file)
        return loadStatus;
    const std::string dataDir = userDataDir().string() + "/";
    bool changed = false;
    auto ensureString = [&](const char* key, const char* name, const std::string& text) {
        if (file->findValue(key, name))
            return;
        RegistryValue value;
        value.name = name;
        value.text = text;
        file->setValue(key, value);
        changed = true;
    };
    if (!file->findValue(kEmailSystemKey, "EmailType")) {
        RegistryValue value;
        value.name = "EmailType";
        value.kind = RegistryValue::Kind::Dword;
        value.dword = 0;
        file->setValue(kEmailSystemKey, value);
        changed = true;
    }
    ensureString(kEmailSystemKey, "NNDBPath", dataDir);
    ensureString(kEmailSystemKey, "NNDBName", "nndbase.txt");
    ensureString(kRecipientDatabaseKey, "Recip", dataDir);
    ensureString(kRecipientDatabaseKey, "Recipient DataBase", "recip.dat");
    // The media the gallery draws on come with the installation (or the build tree):
    // that is the "CD-ROM" a first start should find, so nobody is asked to insert one.
    const std::filesystem::path media = platform::dataDir();
    ensureString(kZingaKey, "CDROM", (media.empty() ? userDataDir() / "cdrom" : media).string());
    return changed ? registry.save(*file) : RegistryStatus::Ok;
}

} // namespace platform
