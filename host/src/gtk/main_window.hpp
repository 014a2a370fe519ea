// The application's one window: a GTK window holding the web view that shows
// the built-in interface from the asset origin.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "core/app_identity.hpp"
#include "core/asset_table.hpp"

namespace quillmere {

struct MainWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
};

/** Folder for the web view's persistent data: $XDG_DATA_HOME/com.quillmere.app. */
std::string web_data_directory();

/**
 * Creates the window with its web view and starts loading `start_url`.
 * GTK must be initialised. The window is shown; closing it destroys it.
 */
MainWindow create_main_window(const AssetTable& assets, const WindowOptions& options,
                              const std::string& start_url);

}  // namespace quillmere
