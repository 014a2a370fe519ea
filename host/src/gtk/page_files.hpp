// Page files embedded at build time from src/gtk/scripts.
#pragma once

#include <string_view>

namespace quillmere {

/** The bridge script; "@BRIDGE_KEY@" stands for the key of the run. */
std::string_view bridge_script_source();

/** The link-opening plugin's page script. */
std::string_view link_opener_script_source();

/** The page shown when the web process has ended unexpectedly; "@RELOAD_URL@" stands for the page to reload. */
std::string_view crash_page_source();

}  // namespace quillmere
