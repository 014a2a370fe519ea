// The host's own commands, installed by the command handler at start-up.
#pragma once

#include <memory>

#include "core/bridge.hpp"
#include "core/launcher.hpp"

namespace quillmere {

/** `open_url` with its `url` string argument; resolves with null once the launcher succeeded. */
Command open_url_command(std::shared_ptr<Launcher> launcher);

/** A launch's outcome as a command's answer: null, or the failure text. */
CommandResult settled_null(const LaunchResult& launched);

}  // namespace quillmere
