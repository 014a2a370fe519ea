// Which commands a window may call. The one window, `main`, gets the host's
// `open_url` and `save_text_file`, the link plugin's `open`, the SMS-code
// plugin's two commands and the application queries (version, name,
// identifier); nothing else passes the bridge.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace quillmere {

struct Capability {
    std::string window_label;
    std::set<std::string, std::less<>> commands;

    bool allows(std::string_view window, std::string_view command) const {
        return window == window_label && commands.contains(command);
    }
};

/** The capability of the window labelled "main". */
const Capability& main_window_capability();

}  // namespace quillmere
