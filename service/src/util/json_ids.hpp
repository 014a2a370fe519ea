// Ids inside JSON arrive as numbers or as decimal strings; both mean the same id.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "util/text.hpp"

namespace quillmere::service {

/** A positive id from a number or a decimal string; nullopt for anything else. */
inline std::optional<std::int64_t> id_from_json(const nlohmann::json& value) {
    std::optional<std::int64_t> id;
    if (value.is_number_integer() && !(value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX))
        id = value.get<std::int64_t>();
    else if (value.is_string()) id = parse_decimal(value.get<std::string>());
    if (!id || *id <= 0) return std::nullopt;
    return id;
}

}  // namespace quillmere::service
