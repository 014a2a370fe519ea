/*
 * Splits an absolute address into lower-case scheme, host and port without full URL validation.
 * The scheme must begin with a letter; an address whose scheme is not followed by "//" keeps an
 * empty host and port. `same_origin` compares the parsed parts, with hosts compared ignoring ASCII
 * case.
 */
#include "core/url.hpp"

namespace quillmere {

namespace {

bool is_scheme_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_scheme_char(char c) {
    return is_scheme_start(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

// Bytes outside A to Z, including UTF-8 sequences, are copied unchanged.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<Url> parse_url(std::string_view text) {
    const std::size_t colon = text.find(':');
    // A leading colon or a non-letter first character means no scheme.
    if (colon == std::string_view::npos || colon == 0 || !is_scheme_start(text[0])) return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i)
        if (!is_scheme_char(text[i])) return std::nullopt;

    Url url;
    url.scheme = ascii_lower(text.substr(0, colon));
    url.text = std::string(text);
    std::string_view rest = text.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return url;  // no authority: mailto:, data:, about:blank

    rest.remove_prefix(2);
    // The authority ends at the first '/', '?', '#' or '\\', so a backslash closes it like a
    // slash.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    // Everything up to the last "@" is user information, never the host.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

    std::string_view host = authority;
    std::string_view port;
    // A bracketed host keeps its brackets: "[::1]:80" gives host "[::1]" and port "80"; a missing
    // ']' rejects the whole address.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') port = authority.substr(close + 2);
    } else if (const std::size_t port_colon = authority.rfind(':'); port_colon != std::string_view::npos) {
        host = authority.substr(0, port_colon);
        port = authority.substr(port_colon + 1);
    }
    url.host = std::string(host);
    url.port = std::string(port);
    return url;
}

bool same_origin(const Url& a, const Url& b) {
    // Schemes are already lower case from `parse_url`, so only hosts need lowering.
    return a.scheme == b.scheme && ascii_lower(a.host) == ascii_lower(b.host) && a.port == b.port;
}

}  // namespace quillmere
