// The host command `open_url` and the routine behind it, shared with the
// navigation guard: trim, refuse empty and unsupported addresses, then hand the
// address to the system launcher without waiting for it.
#pragma once

#include <string>
#include <string_view>

#include "core/expected.hpp"
#include "core/launcher.hpp"

namespace quillmere {

/** Removes white space (ASCII and Unicode) from both ends of UTF-8 text. */
std::string_view trim_white_space(std::string_view text);

/**
 * The address `open_url` would hand over: the trimmed text when it starts
 * (case-sensitively) with "https://", "http://", "mailto:" or "tel:".
 * Errors: "empty url", "unsupported url scheme: <trimmed>".
 */
Expected<std::string, std::string> checked_open_url(std::string_view url);

/**
 * Checks `url` as above and opens it with the launcher. `done` gets the check's
 * error at once, or the launcher's outcome when it has ended.
 */
void open_url_with_shell(std::string_view url, Launcher& launcher, LaunchDone done);

}  // namespace quillmere
