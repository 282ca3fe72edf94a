#include "registry_values.h"

namespace mail {

std::optional<std::string> queryString(const platform::Registry& registry, const char* key,
                                       const char* name, std::size_t bufferSize) {
    auto value = registry.readValue(key, name);
    if (!value)
        return std::nullopt;
    const std::vector<std::uint8_t> raw = value->rawBytes();
    if (raw.size() > bufferSize)
        return std::nullopt;
    std::string text(raw.begin(), raw.end());
    return text.substr(0, text.find('\0'));
}

} // namespace mail
