#pragma once

// Makes writing fail part way for one scope: no file may grow past `bytes` (the write
// that would pass the limit fails with EFBIG instead of raising SIGXFSZ). Unlike
// taking away permissions, this stops root too.

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace test_support {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0) {
            ADD_FAILURE() << "cannot read the file size limit";
            return;
        }
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
        EXPECT_TRUE(m_active) << "cannot lower the file size limit";
    }
    ~FileSizeLimit() {
        if (m_active) {
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        }
        if (m_previousHandler != SIG_ERR) {
            std::signal(SIGXFSZ, m_previousHandler);
        }
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit m_saved {};
    void (*m_previousHandler)(int) = SIG_ERR;
    bool m_active = false;
};

} // namespace test_support
