// Just enough URL parsing for the host's decisions: scheme, host and port of an
// absolute address. Input is normally the web view's own serialised address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

struct Url {
    std::string scheme;  // ASCII lower case, without ":"
    std::string host;    // as written, brackets kept for IPv6 ("[::1]"); empty when there is none
    std::string port;    // digits as written; empty when absent
    std::string text;    // the whole address as given
};

/** Splits an absolute address; nullopt when it has no valid scheme. */
std::optional<Url> parse_url(std::string_view text);

/** Lower-cases ASCII letters only; other bytes are kept as they are. */
std::string ascii_lower(std::string_view text);

/** True when both addresses have the same scheme, host (ignoring ASCII case) and port. */
bool same_origin(const Url& a, const Url& b);

}  // namespace quillmere
