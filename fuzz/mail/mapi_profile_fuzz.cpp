// Parses arbitrary bytes as the Simple MAPI provider's account file or contacts
// file (the first byte chooses which). Whatever parses must be written back in a
// form that parses to the same values.

#include <mail/providers/mapi/mapi_profile_format.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void checkAccount(std::span<const std::uint8_t> bytes) {
    auto account = zmapi::parseAccount(bytes);
    if (!account)
        return;
    auto again = zmapi::parseAccount(bytesOf(zmapi::serializeAccount(*account)));
    if (!again || again->smtpUrl != account->smtpUrl || again->user != account->user ||
        again->from != account->from)
        std::abort();
}

void checkContacts(std::span<const std::uint8_t> bytes) {
    auto contacts = zmapi::parseContacts(bytes);
    if (!contacts)
        return;
    if (contacts->size() > zmapi::kMaxContacts)
        std::abort();
    auto again = zmapi::parseContacts(bytesOf(zmapi::serializeContacts(*contacts)));
    if (!again || again->size() != contacts->size())
        std::abort();
    for (std::size_t i = 0; i < again->size(); ++i) {
        if ((*again)[i].name != (*contacts)[i].name ||
            (*again)[i].address != (*contacts)[i].address)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::span<const std::uint8_t> bytes(data + 1, size - 1);
    if (data[0] & 1)
        checkContacts(bytes);
    else
        checkAccount(bytes);
    return 0;
}
