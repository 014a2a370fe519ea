// The link-opening plugin `shell`: its `open` command (addresses matching the
// plugin's own pattern only) and the page script that sends clicks on
// target="_blank" links to it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/application.hpp"
#include "core/launcher.hpp"

namespace quillmere {

/** True when `path` matches ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ */
bool shell_open_allows(std::string_view path);

/** The plugin, configured with `open` on; `page_script` is injected into the window's own pages. */
Plugin shell_plugin(std::shared_ptr<Launcher> launcher, std::string page_script);

}  // namespace quillmere
