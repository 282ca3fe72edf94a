// Feeds arbitrary bytes to the REGEDIT4 parser; whatever parses must write out
// and parse again to the same text.

#include <platform/registry_file.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = platform::RegistryFile::parse(std::span(data, size));
    if (!file)
        return 0;
    const std::string written = file->serialize();
    auto again = platform::RegistryFile::parse(
        std::span(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()));
    if (!again || again->serialize() != written)
        std::abort();
    return 0;
}
