// Parses arbitrary bytes as one of the VIM provider's post-office files: the user
// list, an address-book file or the settings file (the first byte chooses which).
// Whatever parses must respect the limits and be written back in a form that
// parses to the same values.

#include <mail/providers/vim/postoffice_format.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void checkUsers(std::span<const std::uint8_t> bytes) {
    auto users = zvim::parseUsers(bytes);
    if (!users)
        return;
    if (users->size() > zvim::kMaxUsers)
        std::abort();
    auto again = zvim::parseUsers(bytesOf(zvim::serializeUsers(*users)));
    if (!again || again->size() != users->size())
        std::abort();
    for (std::size_t i = 0; i < users->size(); ++i) {
        const zvim::PoUser &a = (*users)[i], &b = (*again)[i];
        if (a.name != b.name || a.password != b.password || a.comment != b.comment)
            std::abort();
    }
}

bool sameBook(const zvim::PoBook& a, const zvim::PoBook& b) {
    if (a.name != b.name || a.entries.size() != b.entries.size() ||
        a.lists.size() != b.lists.size())
        return false;
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        const zvim::PoEntry &x = a.entries[i], &y = b.entries[i];
        if (x.name != y.name || x.address != y.address || x.comment != y.comment)
            return false;
    }
    for (std::size_t i = 0; i < a.lists.size(); ++i) {
        if (a.lists[i].name != b.lists[i].name || a.lists[i].members != b.lists[i].members)
            return false;
    }
    return true;
}

void checkBooks(std::span<const std::uint8_t> bytes) {
    auto books = zvim::parseBooks(bytes);
    if (!books)
        return;
    if (books->size() > zvim::kMaxBooks)
        std::abort();
    auto again = zvim::parseBooks(bytesOf(zvim::serializeBooks(*books)));
    if (!again || again->size() != books->size())
        std::abort();
    for (std::size_t i = 0; i < books->size(); ++i) {
        if ((*books)[i].entries.size() + (*books)[i].lists.size() > zvim::kMaxEntries ||
            !sameBook((*books)[i], (*again)[i]))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::span<const std::uint8_t> bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: checkUsers(bytes); break;
    case 1: checkBooks(bytes); break;
    default: zvim::parseSettings(bytes); break;
    }
    return 0;
}
