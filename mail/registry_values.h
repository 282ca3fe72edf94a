#pragma once

// Reading registry values the way the mail library's callers expect: a query into
// a fixed buffer, which fails when the value (with its terminating zero) does not
// fit.

#include <platform/registry.h>

#include <cstddef>
#include <optional>
#include <string>

namespace mail {

// The value's bytes up to its first zero, or nullopt when the value is missing or
// longer than bufferSize bytes.
std::optional<std::string> queryString(const platform::Registry& registry, const char* key,
                                       const char* name, std::size_t bufferSize);

} // namespace mail
