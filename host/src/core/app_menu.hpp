// The standard application menu as data; the window layer turns it into
// toolkit menus and leaves out items the platform does not have.
#pragma once

#include <string_view>
#include <vector>

namespace quillmere {

enum class MenuItem {
    about, services, hide, hide_others, quit, close_window,
    undo, redo, cut, copy, paste, select_all,
    full_screen, minimize, maximize, separator,
};

struct Submenu {
    std::string_view title;
    std::vector<MenuItem> items;
};

/** Application submenu, File, Edit, View, Window and Help, in that order. */
inline std::vector<Submenu> standard_menu(std::string_view app_name) {
    using enum MenuItem;
    return {
        {app_name, {about, separator, services, separator, hide, hide_others, separator, quit}},
        {"File", {close_window}},
        {"Edit", {undo, redo, separator, cut, copy, paste, select_all}},
        {"View", {full_screen}},
        {"Window", {minimize, maximize, separator, close_window}},
        {"Help", {}},
    };
}

}  // namespace quillmere
