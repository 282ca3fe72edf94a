// Animation files on disk: the whole file read into memory for the loader, and a
// saved document written through a temporary file renamed over the old one.

#include "animation_file.h"

#include <new>

#include "base/atomic_file.h"
#include "base/file_io.h"
#include "engine_document.h"

namespace engine {

LoadError loadAnimationFile(EngineDocument& document, const std::string& path,
                            const LoadOptions& options) {
    // A missing or unreadable file leaves no bytes: "Invalid Zinga File".
    const base::FileBytes file = base::readFile(path, kMaxAnimationFileSize);
    return loadAnimation(document, file.bytes, options);
}

bool saveAnimationFile(const EngineDocument& document, const std::string& path,
                       std::string* error) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = saveAnimation(document);
    } catch (const std::bad_alloc&) {
        if (error) {
            *error = "out of memory";
        }
        return false;
    }
    // A saved animation belongs to the user: it keeps the mode of the file it replaces.
    const base::IoStatus status = base::replaceFile(path, bytes, base::FileMode::keepExisting());
    if (!status.ok() && error) {
        *error = status.message;
    }
    return status.ok();
}

} // namespace engine
