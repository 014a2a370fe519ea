// Running the GLib main loop from a window test: until a condition holds, or
// for a while, so the window and the web view get on with their work meanwhile.
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>
#include <thread>

namespace quillmere {

/** Runs the main loop until `done()` holds (true) or the time runs out (false). */
inline bool spin_until(const std::function<bool()>& done, int timeout_ms = 20'000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!g_main_context_iteration(nullptr, FALSE))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

/** Runs the main loop for `ms` milliseconds. */
inline void spin_for(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    spin_until([&] { return std::chrono::steady_clock::now() > until; }, ms + 1000);
}

}  // namespace quillmere
