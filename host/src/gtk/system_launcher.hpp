// The real launcher: GIO starts the program (looked up on PATH) with the
// address as its only argument, through no shell, with standard input from
// /dev/null, its output discarded and none of our other descriptors. GLib
// reaps it and reports the end on the event loop; nothing blocks meanwhile.
#pragma once

#include <string>

#include "core/launcher.hpp"

namespace quillmere {

class SystemLauncher final : public Launcher {
public:
    explicit SystemLauncher(std::string program = "xdg-open") : program_(std::move(program)) {}
    /** `done` runs from the default main context: at once when the program cannot start, else when it exits. */
    void launch(const std::string& address, LaunchDone done) override;

private:
    std::string program_;
};

}  // namespace quillmere
