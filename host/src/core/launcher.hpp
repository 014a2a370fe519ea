// Hands an address to the system's default-handler launcher (xdg-open). The
// launcher runs on its own: callers are told how it ended, later, on the
// thread that runs the event loop, and never wait for it.
#pragma once

#include <functional>
#include <string>

#include "core/expected.hpp"

namespace quillmere {

/** How a launch ended: Done, or a text naming the launcher and its status. */
using LaunchResult = Expected<Done, std::string>;
using LaunchDone = std::function<void(LaunchResult)>;

class Launcher {
public:
    virtual ~Launcher() = default;
    /** Starts the launcher for `address`; `done` runs exactly once, when it has ended or could not start. */
    virtual void launch(const std::string& address, LaunchDone done) = 0;
};

}  // namespace quillmere
