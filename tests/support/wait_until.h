#pragma once

// Waiting for something another process or thread does: check a condition until it
// holds, with a bound generous enough for a loaded machine and a sanitizer build. The
// bound only stops a test whose event never comes; it is never what makes it pass.

#include <chrono>
#include <thread>

namespace test_support {

constexpr std::chrono::milliseconds kGenerousWait{60'000};

// True as soon as `condition()` is; false when it still is not after `limit`.
template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = kGenerousWait) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace test_support
