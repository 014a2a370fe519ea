// Hands an address to the system's default-handler launcher (xdg-open), started
// with an argument vector and no shell, with no input or output attached.
#pragma once

#include <string>

#include "core/expected.hpp"

namespace quillmere {

class Launcher {
public:
    virtual ~Launcher() = default;
    /** Starts the launcher for `address` and waits for it; the error names the launcher and its status. */
    virtual Expected<Done, std::string> launch(const std::string& address) = 0;
};

/** The real launcher: runs `program` (looked up on PATH) with the address as its only argument. */
class SystemLauncher final : public Launcher {
public:
    explicit SystemLauncher(std::string program = "xdg-open") : program_(std::move(program)) {}
    Expected<Done, std::string> launch(const std::string& address) override;

private:
    std::string program_;
};

}  // namespace quillmere
