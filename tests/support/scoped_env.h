#pragma once

// Sets (or removes) an environment variable for one scope and restores what was there
// before, so no test leaves the process environment changed for the tests after it.

#include <cstdlib>
#include <optional>
#include <string>

namespace test_support {

class ScopedEnv {
public:
    // Sets `name` to `value`.
    ScopedEnv(std::string name, const std::string& value) : ScopedEnv(std::move(name)) {
        ::setenv(m_name.c_str(), value.c_str(), 1);
    }
    // Removes `name`.
    static ScopedEnv unset(std::string name) {
        ScopedEnv guard(std::move(name));
        ::unsetenv(guard.m_name.c_str());
        return guard;
    }
    ~ScopedEnv() { restore(); }
    ScopedEnv(ScopedEnv&& other) noexcept
        : m_name(std::move(other.m_name)), m_saved(std::move(other.m_saved)),
          m_active(other.m_active) {
        other.m_active = false;
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ScopedEnv& operator=(ScopedEnv&&) = delete;

    // Changes the value again; the value from before the guard still comes back.
    void set(const std::string& value) const { ::setenv(m_name.c_str(), value.c_str(), 1); }

private:
    explicit ScopedEnv(std::string name) : m_name(std::move(name)) {
        if (const char* old = std::getenv(m_name.c_str())) {
            m_saved = old;
        }
    }
    void restore() {
        if (!m_active) {
            return;
        }
        if (m_saved) {
            ::setenv(m_name.c_str(), m_saved->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
        m_active = false;
    }

    std::string m_name;
    std::optional<std::string> m_saved;
    bool m_active = true;
};

} // namespace test_support
