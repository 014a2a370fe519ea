// The web context of the window: persistent storage under the bundle
// identifier's data folder and the asset origin's URI scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/asset_table.hpp"
#include "gtk/gobject_ptr.hpp"

namespace quillmere {

/** Folder for the web view's persistent data: $XDG_DATA_HOME/com.quillmere.app. */
std::string web_data_directory();

/** A web context whose storage survives restarts and which answers the asset scheme from `assets`. */
GObjectPtr<WebKitWebContext> create_web_context(const AssetTable& assets);

}  // namespace quillmere
