// Parses arbitrary bytes as a nickname file. What is written back must parse to
// the same entries when no field holds a line break or a quote the writer cannot
// express.

#include <nickname_book.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool writable(const mail::NicknameEntry& entry) {
    auto plain = [](const std::string& text) {
        return text.find_first_of("\r\n") == std::string::npos;
    };
    const bool quoted = entry.nickname.find(' ') != std::string::npos;
    // A nickname with a quote, or a bare one starting with a quote, reads back
    // differently; so does a note that ends in a carriage return.
    return plain(entry.nickname) && plain(entry.address) && plain(entry.note) &&
           entry.nickname.find('"') == std::string::npos &&
           (quoted || !entry.nickname.empty() || entry.address.empty()) &&
           (quoted || !entry.address.empty() || entry.nickname.find(' ') == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > mail::NicknameList::kMaxFileSize)
        return 0;
    mail::NicknameList list;
    list.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (list.capacity() < list.count() + 1)
        std::abort();

    for (const mail::NicknameEntry& entry : list.entries()) {
        if (!writable(entry))
            return 0;
    }
    mail::NicknameList again;
    again.parse(list.serialize());
    if (again.entries() != list.entries())
        std::abort();
    return 0;
}
