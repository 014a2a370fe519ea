// The standard application menu: the setup hook records it, each window shows
// it as a menu bar whose items act on that window and its web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/app_menu.hpp"
#include "core/application.hpp"

namespace quillmere {

/** Marks the application as having the standard menu; stored in the application's state. */
struct InstalledMenu {
    std::vector<Submenu> submenus;
};

/** The setup hook: installs the standard menu. It never fails start-up. */
Expected<Done, std::string> install_standard_menu(Application& app);

/**
 * A widget holding the menu bar for `window`, or nullptr when it cannot be made.
 * The bar may be wider than the window: it never sets a minimum window width.
 */
GtkWidget* create_menu_bar(const InstalledMenu& menu, GtkWindow* window, WebKitWebView* view);

}  // namespace quillmere
