// Start-up of the desktop process.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "core/application.hpp"
#include "core/launcher.hpp"
#include "core/save_file.hpp"

namespace quillmere {

/**
 * Builds the application in start-up order: plugins `shell`, `sms-otp` and
 * `external-nav`; the setup hook installing the standard menu; the command
 * handler with `open_url` and `save_text_file`. `start_url` is the address the
 * window will show; without `save_dialog` saves ask GTK's native dialog.
 */
std::unique_ptr<Application> build_application(std::shared_ptr<Launcher> launcher, const std::string& start_url,
                                               std::ostream& errors, std::shared_ptr<SaveDialog> save_dialog = nullptr);

/** The address the window starts with: the entry page, or the development server in a development build. */
std::string start_url();

/**
 * Runs the application until its window closes. When start-up fails it writes
 * "error while running Quillmere: <description>" to standard error and ends
 * the process with status 101.
 */
void run();

}  // namespace quillmere
