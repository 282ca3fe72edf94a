#pragma once

#include <string>

namespace zipict {

// Why an import failed. Every failure reaches the C exports as -1.
enum class ImportError {
    None,
    UnknownExtension, // not .bmp, .pcx, .tif or .jpg
    CannotOpen,       // missing, unreadable, or not a regular file
    BadHeader,        // wrong signature or an inconsistent header
    Unsupported,      // a variant these readers do not decode
    ShortRead,        // the data ends before the picture or sound does
    TooLarge,         // dimensions or sizes beyond the import limits
    DecodeError,      // the JPEG library rejected the data
    OutOfMemory,
    NotAdded, // the document refused the new object
};

// A failure with a short human-readable reason ("BMP: RLE compression is not
// supported"), or success.
struct ImportStatus {
    ImportError error = ImportError::None;
    std::string detail;

    bool ok() const { return error == ImportError::None; }
    static ImportStatus success() { return {}; }
};

inline ImportStatus fail(ImportError error, std::string detail) {
    return {error, std::move(detail)};
}

} // namespace zipict
