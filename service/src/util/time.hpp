// Wall-clock helpers: seconds since the epoch and their ISO 8601 text.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace quillmere::service {

inline std::string iso8601(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace quillmere::service
