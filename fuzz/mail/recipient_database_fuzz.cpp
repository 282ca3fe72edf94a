// Opens arbitrary bytes as a recipient database file and looks up, adds and
// flags recipients in it. A file whose size is not a whole number of records must
// come out unchanged.

#include <recipient_database.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * mail::kRecordSize)
        return 0; // keep each run small
    // Every record decodes without reading outside it.
    for (std::size_t offset = 0; offset + mail::kRecordSize <= size; offset += mail::kRecordSize) {
        (void)mail::decodeRecord(std::span(data + offset, mail::kRecordSize));
    }

    char folder[] = "/tmp/recipient-fuzz-XXXXXX";
    if (!::mkdtemp(folder))
        return 0;
    const std::string path = std::string(folder) + "/recip.dat";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    {
        mail::TRecip recip(std::string(folder) + "/", "recip.dat", "info@example.com");
        const auto status = recip.open();
        // Use the first bytes of the input as an address to look up and record.
        const std::string address = bytes.substr(0, std::min<std::size_t>(size, 130));
        (void)recip.HasPlayer(address);
        recip.AddRecipient(address);
        recip.SetHasPlayer(address, 1);
        if (status == mail::TRecip::OpenStatus::Damaged && readAll(path) != bytes)
            std::abort();
        if (status == mail::TRecip::OpenStatus::Opened && recip.HasPlayer(address) != 1) {
            std::abort();
        }
    }
    ::unlink(path.c_str());
    ::rmdir(folder);
    return 0;
}
