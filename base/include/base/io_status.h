#pragma once

// The outcome of a file operation, as a value.

#include <string>

namespace base {

struct IoStatus {
    // errno of the failure; 0 when the operation worked.
    int code = 0;
    // What failed, for a person: "cannot write /a/b.zga: No space left on device".
    // Empty when the operation worked.
    std::string message;

    bool ok() const { return message.empty(); }
    explicit operator bool() const { return ok(); }

    // A failure described as "<what>: <strerror(code)>".
    static IoStatus failure(const std::string& what, int code);
};

} // namespace base
