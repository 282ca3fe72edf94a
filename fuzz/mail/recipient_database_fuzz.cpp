// Opens arbitrary bytes as a recipient database file and looks up, adds and
// flags recipients in it. A file whose size is not a whole number of records must
// come out unchanged.
//
// Limits: at most 64 records per input. The database is a file in a folder, so one
// scratch folder is made for the whole run (and removed at its end); each input is
// written over the same file there, instead of a new folder per input.

#include <recipient_database.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The run's scratch folder, with a trailing slash; empty when none could be made. The
// name is never destroyed, so that the exit handler removing the folder can read it.
const std::string& scratchFolder() {
    static const std::string* const folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "recipient-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            return new std::string();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
        return new std::string(pattern + "/");
    }();
    return *folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * mail::kRecordSize)
        return 0; // keep each run small
    // Every record decodes without reading outside it.
    for (std::size_t offset = 0; offset + mail::kRecordSize <= size; offset += mail::kRecordSize) {
        (void)mail::decodeRecord(std::span(data + offset, mail::kRecordSize));
    }

    const std::string& folder = scratchFolder();
    if (folder.empty())
        return 0;
    const std::string path = folder + "recip.dat";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    {
        mail::TRecip recip(folder, "recip.dat", "info@example.com");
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
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return 0;
}
