// Small text helpers shared by every layer: trimming and the decimal form of ids.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::service {

/** The text without leading and trailing spaces, tabs and line breaks. */
inline std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

/** A whole decimal number making up all of `text`, or nullopt. */
inline std::optional<std::int64_t> parse_decimal(std::string_view text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

/** Decimal text of an id, the form every record carries. */
inline std::string id_text(std::int64_t id) { return std::to_string(id); }

}  // namespace quillmere::service
