/*
 * Resolves a window's request path to a file in the built-in asset table. The query and fragment
 * are cut off, and the path is percent-decoded and made relative. It is then tried as up to four
 * keys in turn. Each lookup decompresses the file through the table and labels it with a content
 * type chosen by extension.
 */
#include "core/asset_origin.hpp"

#include <array>
#include <utility>

namespace quillmere {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only the ASCII letters A to Z are folded and the suffix is compared as given, so suffixes must
// be lower case; "/LOGO.PNG" matches ".png".
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    text.remove_prefix(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// The key is taken by value so it can be moved into the response after its content type has been
// read from it.
std::optional<AssetResponse> lookup(const AssetTable& table, std::string key) {
    auto body = table.find(key);
    if (!body) return std::nullopt;
    AssetResponse response;
    response.content_type = std::string(content_type_for(key));
    response.key = std::move(key);
    response.body = std::move(*body);
    return response;
}

}  // namespace

std::optional<std::string> decode_path(std::string_view path) {
    std::string decoded;
    decoded.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (c == '%') {
            // Two hex digits must follow the percent sign: for "a%4" (size 3, percent at index 1),
            // 1 + 2 >= 3 gives nullopt.
            if (i + 2 >= path.size()) return std::nullopt;
            const int high = hex_value(path[i + 1]);
            const int low = hex_value(path[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // For example, "%2F" gives 2 * 16 + 15 = 47, the slash, which then acts as a separator
            // in the key.
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // The check comes after decoding, so both a raw NUL and "%00" are rejected.
        if (c == '\0') return std::nullopt;
        decoded.push_back(c);
    }
    return decoded;
}

std::string_view content_type_for(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".xml", "application/xml"},
        {".txt", "text/plain; charset=utf-8"},
        {".woff2", "font/woff2"},
        {".ico", "image/x-icon"},
    }};
    // Matching ignores case, so "/A.SVG" gets image/svg+xml; a key with no listed extension is
    // served as application/octet-stream.
    for (const auto& [extension, type] : types)
        if (ends_with_ignoring_case(key, extension)) return type;
    return "application/octet-stream";
}

std::optional<AssetResponse> resolve_asset(const AssetTable& table, std::string_view request_path) {
    // When neither character occurs, find_first_of gives npos and substr keeps the whole path;
    // "/books?id=3" becomes "/books".
    request_path = request_path.substr(0, request_path.find_first_of("?#"));
    // A path that does not decode is treated like any other missing file.
    std::string path = decode_path(request_path).value_or(std::string());
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    // An empty request, "/" and an undecodable path all end up here and are served the entry page.
    if (path.empty()) path = "index.html";

    // Keys are absolute paths; a lookup can only ever hit a stored key, so
    // ".." or other odd segments simply miss and fall through to the entry page.
    const std::string key = "/" + path;
    // "/books" tries "/books", "/books.html", "/books/index.html", then "/index.html"; a stored
    // but corrupt file also falls through, because find returns nullopt for it.
    for (std::string candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
        if (auto response = lookup(table, std::move(candidate))) return response;
    }
    return std::nullopt;
}

}  // namespace quillmere
