// Reads arbitrary bytes as a self-playing program the way the runner reads itself:
// the footer at the end, the directory it points to, then every entry's checksum.
// Whatever is accepted must describe entries that lie inside the program, follow
// each other from offset 0 up to the directory, and carry safe, unique names.

#include <self_bundle_format.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> program(data, size);
    if (size < selfplay::kFooterSize) {
        return 0;
    }
    std::string detail;
    const auto footer = selfplay::decodeFooter(program.last(selfplay::kFooterSize), size, detail);
    if (!footer) {
        if (detail.empty()) {
            std::abort();
        }
        return 0;
    }
    if (footer->directoryOffset + footer->directorySize + selfplay::kFooterSize != size) {
        std::abort();
    }
    const auto directory = program.subspan(footer->directoryOffset, footer->directorySize);
    const auto entries = selfplay::decodeDirectory(directory, *footer, detail);
    if (!entries) {
        if (detail.empty()) {
            std::abort();
        }
        return 0;
    }
    std::uint64_t expected = 0;
    std::set<std::string> names;
    for (const selfplay::Entry& entry : *entries) {
        if (entry.offset != expected || entry.size > footer->directoryOffset - entry.offset ||
            !selfplay::isSafeName(entry.name) || !names.insert(entry.name).second) {
            std::abort();
        }
        expected = entry.offset + entry.size;
        // The runner checks every entry's bytes against its checksum.
        (void)selfplay::crc32Update(0, program.subspan(entry.offset, entry.size));
    }
    if (expected != footer->directoryOffset || entries->empty() ||
        entries->front().kind != selfplay::EntryKind::Runner) {
        std::abort();
    }
    return 0;
}
