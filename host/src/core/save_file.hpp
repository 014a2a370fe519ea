// Saving a text the page made as a file the user places: the host command
// `save_text_file` checks what the page sent, asks the system's save dialog
// (behind `SaveDialog`, so the core needs no toolkit) where the file goes, and
// writes it there in one step: a temporary file beside the target, renamed
// over it, so a failed save never leaves half a file behind.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.hpp"

namespace quillmere {

/** The largest text `save_text_file` writes, in bytes of UTF-8. */
inline constexpr std::size_t max_saved_text_bytes = 16 * 1024 * 1024;
/** The longest file name most Linux file systems take, in bytes. */
inline constexpr std::size_t max_file_name_bytes = 255;

/** What the dialog is opened with; both are already checked. */
struct SaveRequest {
    std::string file_name;  // a plain name, no folder
    std::string mime_type;  // "type/subtype" in lower case
};

/** Where the user chose to save: a local absolute path, nullopt when they cancelled, or the dialog's failure. */
using SaveChoice = Expected<std::optional<std::string>, std::string>;
using SaveChosen = std::function<void(SaveChoice)>;

class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    /** Shows the dialog; `chosen` runs once, later, on the thread that runs the event loop. */
    virtual void choose(const SaveRequest& request, SaveChosen chosen) = 0;
};

/** `mime_type` in lower case when it is a plain "type/subtype"; "text/plain" otherwise. */
std::string checked_mime_type(std::string_view mime_type);

/**
 * The name the dialog suggests: `suggested` without surrounding white space or
 * leading dots. A name that is then empty, is not UTF-8, or holds a path
 * separator or a control character becomes "Untitled" with the extension of
 * `mime_type`; a name longer than `max_file_name_bytes` is shortened before
 * its extension, on a character boundary.
 */
std::string safe_file_name(std::string_view suggested, std::string_view mime_type);

/**
 * Writes `text` to the absolute `path`, replacing any file there only once the
 * whole text is on disk; an existing file keeps its permissions. On failure
 * nothing is left beside the target and an existing file is unchanged; the
 * error reads "could not save <path>: <reason>".
 */
Expected<Done, std::string> write_file_replacing(const std::string& path, std::string_view text);

}  // namespace quillmere
