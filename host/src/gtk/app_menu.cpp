/*
 * Turns the recorded standard menu into a GTK menu bar for a window. `install_standard_menu`
 * stores the menu in the application's state. `create_menu_bar` walks each submenu and asks
 * `look_of` for every item's label and shortcut. It drops items with no look here and redundant
 * separators, then lets `create_item` build each widget. `create_item` stores the item kind and
 * the web view on the widget as object data. The single `activate` handler reads them back and
 * sends editing items to WebKit editing commands and the rest to window actions.
 */
#include "gtk/app_menu.hpp"

#include <optional>
#include <string>

#include "core/app_identity.hpp"

namespace quillmere {

namespace {

// Label and shortcut of one menu entry; `key` 0 means the entry shows no shortcut.
struct ItemLook {
    std::string label;
    guint key = 0;
    GdkModifierType modifiers = GdkModifierType(0);
    bool bind_key = false;  // editing keys stay with the web view, which handles them itself
};

/** How an item looks here; nullopt for items this platform does not have. */
std::optional<ItemLook> look_of(MenuItem item) {
    const std::string name(product_name);
    switch (item) {
        case MenuItem::about: return ItemLook{"About " + name};
        // Services, Hide and Hide Others have no entry here, so `create_menu_bar` leaves them out
        // of the bar.
        case MenuItem::services:
        case MenuItem::hide:
        case MenuItem::hide_others: return std::nullopt;
        // Here `bind_key` is true, so `create_item` installs a real accelerator and Ctrl+Q
        // activates the item even while the web view has focus.
        case MenuItem::quit: return ItemLook{"Quit", GDK_KEY_q, GDK_CONTROL_MASK, true};
        case MenuItem::close_window: return ItemLook{"Close Window", GDK_KEY_w, GDK_CONTROL_MASK, true};
        // `bind_key` stays false, so `create_item` only draws "Ctrl+Z" beside the label and the
        // keystroke itself reaches the web view.
        case MenuItem::undo: return ItemLook{"Undo", GDK_KEY_z, GDK_CONTROL_MASK};
        case MenuItem::redo: return ItemLook{"Redo", GDK_KEY_z, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)};
        case MenuItem::cut: return ItemLook{"Cut", GDK_KEY_x, GDK_CONTROL_MASK};
        case MenuItem::copy: return ItemLook{"Copy", GDK_KEY_c, GDK_CONTROL_MASK};
        case MenuItem::paste: return ItemLook{"Paste", GDK_KEY_v, GDK_CONTROL_MASK};
        case MenuItem::select_all: return ItemLook{"Select All", GDK_KEY_a, GDK_CONTROL_MASK};
        case MenuItem::full_screen: return ItemLook{"Toggle Full Screen", GDK_KEY_F11, GdkModifierType(0), true};
        case MenuItem::minimize: return ItemLook{"Minimize"};
        case MenuItem::maximize: return ItemLook{"Maximize"};
        // A separator needs no label; `create_item` returns before it reads the look.
        case MenuItem::separator: return ItemLook{};
    }
    // Reached only for a value that matches no enumerator.
    return std::nullopt;
}

// Returns the WebKit editing command for each of the six editing items and nullptr for all others;
// a non-null result sends `activate` down the editing path.
const char* editing_command(MenuItem item) {
    switch (item) {
        case MenuItem::undo: return WEBKIT_EDITING_COMMAND_UNDO;
        case MenuItem::redo: return WEBKIT_EDITING_COMMAND_REDO;
        case MenuItem::cut: return WEBKIT_EDITING_COMMAND_CUT;
        case MenuItem::copy: return WEBKIT_EDITING_COMMAND_COPY;
        case MenuItem::paste: return WEBKIT_EDITING_COMMAND_PASTE;
        case MenuItem::select_all: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
        default: return nullptr;
    }
}

void activate(GtkMenuItem* widget, gpointer data) {
    auto* window = GTK_WINDOW(data);
    // The item kind and the view come from the object data set by `create_item`; the window comes
    // from the handler's user data.
    const auto item = static_cast<MenuItem>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "menu-item")));
    auto* view = WEBKIT_WEB_VIEW(g_object_get_data(G_OBJECT(widget), "web-view"));
    if (const char* command = editing_command(item)) {
        webkit_web_view_execute_editing_command(view, command);
        return;
    }
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    // A window with no GdkWindow yet counts as not full screen, so Toggle Full Screen then makes
    // it full screen.
    const GdkWindowState state = surface ? gdk_window_get_state(surface) : GdkWindowState(0);
    switch (item) {
        case MenuItem::about:
            gtk_show_about_dialog(window, "program-name", std::string(product_name).c_str(), "version",
                                  std::string(app_version).c_str(), nullptr);
            break;
        case MenuItem::quit:
        // Both close this window; in `start` its destroy signal ends the GTK main loop.
        case MenuItem::close_window: gtk_window_close(window); break;
        case MenuItem::full_screen:
            if (state & GDK_WINDOW_STATE_FULLSCREEN) gtk_window_unfullscreen(window);
            else gtk_window_fullscreen(window);
            break;
        case MenuItem::minimize: gtk_window_iconify(window); break;
        case MenuItem::maximize:
            if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
            else gtk_window_maximize(window);
            break;
        default: break;
    }
}

GtkWidget* create_item(MenuItem item, const ItemLook& look, GtkWindow* window, WebKitWebView* view,
                       GtkAccelGroup* accelerators) {
    // Separators get no object data and no handler, since they never activate.
    if (item == MenuItem::separator) return gtk_separator_menu_item_new();
    GtkWidget* widget = gtk_menu_item_new_with_label(look.label.c_str());
    g_object_set_data(G_OBJECT(widget), "menu-item", GINT_TO_POINTER(static_cast<int>(item)));
    g_object_set_data(G_OBJECT(widget), "web-view", view);
    g_signal_connect(widget, "activate", G_CALLBACK(activate), window);
    // Items such as Minimize, with `key` 0, show no shortcut at all.
    if (look.key != 0) {
        // With `bind_key` the shortcut goes into the window's accelerator group. Otherwise
        // `gtk_accel_label_set_accel` only sets the text of the item's label child.
        if (look.bind_key)
            gtk_widget_add_accelerator(widget, "activate", accelerators, look.key, look.modifiers, GTK_ACCEL_VISIBLE);
        else
            gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(widget))), look.key, look.modifiers);
    }
    return widget;
}

}  // namespace

Expected<Done, std::string> install_standard_menu(Application& app) {
    // Always returns `Done`; the menu exists only as state until a window calls `create_menu_bar`.
    app.state().manage(InstalledMenu{standard_menu(product_name)});
    return Done{};
}

GtkWidget* create_menu_bar(const InstalledMenu& menu, GtkWindow* window, WebKitWebView* view) {
    GtkAccelGroup* accelerators = gtk_accel_group_new();
    // The window keeps its own reference to the group, so dropping ours next leaves the group
    // alive as long as the window.
    gtk_window_add_accel_group(window, accelerators);
    g_object_unref(accelerators);

    GtkWidget* bar = gtk_menu_bar_new();
    for (const Submenu& submenu : menu.submenus) {
        GtkWidget* entries = gtk_menu_new();
        bool last_was_separator = true;  // no separator at the top or twice in a row
        for (MenuItem item : submenu.items) {
            const auto look = look_of(item);
            // Example: the items [separator, hide, separator, quit] give only Quit. The first
            // separator comes while `last_was_separator` is still true, hide has no look, and the
            // second separator still follows nothing shown.
            if (!look || (item == MenuItem::separator && last_was_separator)) continue;
            gtk_menu_shell_append(GTK_MENU_SHELL(entries), create_item(item, *look, window, view, accelerators));
            last_was_separator = item == MenuItem::separator;
        }
        GtkWidget* title = gtk_menu_item_new_with_label(std::string(submenu.title).c_str());
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), entries);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
    }

    // A menu bar never shrinks below the width of its titles; scrolling it
    // sideways without a scroll bar keeps the window free to get narrower.
    GtkWidget* holder = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(holder), GTK_POLICY_EXTERNAL, GTK_POLICY_NEVER);
    gtk_container_add(GTK_CONTAINER(holder), bar);
    // Callers pack this scrolled holder, not the bar itself.
    return holder;
}

}  // namespace quillmere
