#include "core/capability.hpp"

#include <initializer_list>

namespace quillmere {

namespace {

void add_plugin_commands(Capability& capability, std::string_view plugin, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        capability.commands.insert("plugin:" + std::string(plugin) + "|" + std::string(name));
}

Capability build_main_window_capability() {
    Capability capability{"main", {"open_url"}};
    add_plugin_commands(capability, "shell", {"open"});
    add_plugin_commands(capability, "sms-otp", {"listen", "cancel"});

    // The shell's standard default set: read-only queries, events, path helpers
    // and default resource handles.
    add_plugin_commands(capability, "app",
                        {"version", "name", "identifier", "bundle_type", "register_listener", "remove_listener"});
    add_plugin_commands(capability, "event", {"listen", "unlisten", "emit", "emit_to"});
    add_plugin_commands(capability, "window",
                        {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
                         "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated",
                         "is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_visible",
                         "is_enabled", "title", "current_monitor", "primary_monitor", "monitor_from_point",
                         "available_monitors", "cursor_position", "theme", "is_always_on_top",
                         "internal_toggle_maximize"});
    add_plugin_commands(capability, "webview",
                        {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"});
    add_plugin_commands(capability, "path",
                        {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
                         "is_absolute"});
    add_plugin_commands(capability, "image", {"new", "from_bytes", "from_path", "rgba", "size"});
    add_plugin_commands(capability, "resources", {"close"});
    add_plugin_commands(capability, "menu",
                        {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
                         "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text",
                         "is_enabled", "set_enabled", "set_accelerator", "is_checked", "set_checked", "set_icon"});
    add_plugin_commands(capability, "tray",
                        {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
                         "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"});
    return capability;
}

}  // namespace

const Capability& main_window_capability() {
    static const Capability capability = build_main_window_capability();
    return capability;
}

}  // namespace quillmere
