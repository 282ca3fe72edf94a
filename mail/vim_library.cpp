#include "vim_library.h"

#include <cerrno>
#include <cstdio>

namespace mail {

bool VimApi::open(const std::string& path, int& error) {
    errno = 0;
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
        return true;
    }
    error = errno;
    if (const char* detail = ::dlerror()) {
        std::fprintf(stderr, "mail: %s\n", detail);
    }
    return false;
}

VimApi& vim() {
    static VimApi api;
    return api;
}

bool vimFailed(VIMSTATUS status) {
    return (status & 0xFFFF) != 0;
}

std::string withVimCode(const std::string& text, VIMSTATUS status) {
    return text + "\nError code = " + std::to_string(status & 0xFFFF);
}

} // namespace mail
