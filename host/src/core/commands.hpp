// The host's own commands, installed by the command handler at start-up.
#pragma once

#include <memory>

#include "core/bridge.hpp"
#include "core/launcher.hpp"
#include "core/save_file.hpp"

namespace quillmere {

/** `open_url` with its `url` string argument; resolves with null once the launcher succeeded. */
Command open_url_command(std::shared_ptr<Launcher> launcher);

/**
 * `save_text_file` with `suggested_name`, `text` and (optional) `mime_type`:
 * shows the save dialog and writes the text where the user chose. Resolves
 * with null once written, with {"cancelled": true} when the user cancelled;
 * rejects with the failure's text. One dialog at a time.
 */
Command save_text_file_command(std::shared_ptr<SaveDialog> dialog);

/** A launch's outcome as a command's answer: null, or the failure text. */
CommandResult settled_null(const LaunchResult& launched);

}  // namespace quillmere
