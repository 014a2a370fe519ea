// The application's identity, its one window and its asset origin, fixed at build time.
#pragma once

#include <string_view>

namespace quillmere {

inline constexpr std::string_view product_name = "Quillmere";
inline constexpr std::string_view app_version = QUILLMERE_VERSION;  // from the top CMake project
inline constexpr std::string_view bundle_identifier = "com.quillmere.app";

inline constexpr std::string_view asset_scheme = "quillmere";
inline constexpr std::string_view asset_origin = "quillmere://localhost";
inline constexpr std::string_view asset_entry_url = "quillmere://localhost/index.html";

/** The window table: everything not listed keeps the toolkit's default. */
struct WindowOptions {
    std::string_view label = "main";
    std::string_view title = product_name;
    int width = 420;   // inner size in logical pixels
    int height = 800;
    bool resizable = true;  // no minimum or maximum size; placement left to the system
};

}  // namespace quillmere
