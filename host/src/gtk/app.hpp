// Start-up of the desktop process.
#pragma once

namespace quillmere {

/**
 * Builds the application, opens the main window and runs the event loop until
 * the window closes. Returns the process exit status: 0 after a normal end,
 * 101 (with a message on standard error) when start-up fails.
 */
int run();

}  // namespace quillmere
