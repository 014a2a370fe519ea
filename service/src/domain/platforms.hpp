// The client platforms the service knows: the native hosts and the web version.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace quillmere::service {

/** Platforms of the native hosts; each may have a minimum client version. */
inline constexpr std::array<std::string_view, 4> kNativePlatforms{"android", "windows", "macos", "linux"};

inline constexpr std::string_view kWebPlatform = "web";

inline bool is_native_platform(std::string_view platform) {
    return std::find(kNativePlatforms.begin(), kNativePlatforms.end(), platform) != kNativePlatforms.end();
}

/** The platform as recorded for presence: a known one, else "web". */
inline std::string known_platform_or_web(std::string_view platform) {
    return std::string(is_native_platform(platform) ? platform : kWebPlatform);
}

}  // namespace quillmere::service
