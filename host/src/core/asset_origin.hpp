// Answers the window's requests for its own origin from the built-in table,
// with the fallbacks that let client-side routes load the entry page.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_table.hpp"

namespace quillmere {

struct AssetResponse {
    std::string key;  // the table key that answered, such as "/books/index.html"
    std::string content_type;
    std::vector<unsigned char> body;
};

/**
 * Resolves a request path in order: the path itself, the path + ".html", the
 * path + "/index.html", then the entry page. nullopt only when all of them miss.
 * The path may carry a query or fragment and percent escapes; they are handled here.
 */
std::optional<AssetResponse> resolve_asset(const AssetTable& table, std::string_view request_path);

/** Percent-decodes a path; nullopt for a malformed escape or a decoded NUL byte. */
std::optional<std::string> decode_path(std::string_view path);

/** Content type for a key by its file extension. */
std::string_view content_type_for(std::string_view key);

}  // namespace quillmere
