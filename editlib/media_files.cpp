#include "media_files.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "core/engine_object.h"
#include "core/four_cc.h"

namespace editlib {

namespace {

std::string temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

bool writeAll(int fd, const std::vector<std::uint8_t>& data) {
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n <= 0) {
            return false;
        }
        written += std::size_t(n);
    }
    return true;
}

} // namespace

bool attachMediaFile(engine::EngineObject& object) {
    const bool movie = object.type == std::uint32_t(engine::ObjectTypeTag::MOVY);
    if (object.type != std::uint32_t(engine::ObjectTypeTag::MIDI) && !movie) {
        return true;
    }
    if (object.data.empty()) {
        return true;
    }
    std::string name = temporaryFolder() + (movie ? "/aviXXXXXX.avi" : "/midiXXXXXX");
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int fd = movie ? ::mkstemps(pattern.data(), 4) : ::mkstemp(pattern.data());
    if (fd < 0) {
        return false;
    }
    const bool ok = writeAll(fd, object.data);
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed) {
        std::remove(pattern.data());
        return false;
    }
    object.temporaryFile = pattern.data();
    return true;
}

} // namespace editlib
