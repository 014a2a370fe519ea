/*
 * Turns the Authorization header of a request into the calling user at three levels of strictness:
 * optional, required and administrator. Each stricter function builds on the one before it, so a
 * bad token fails the same way at every level.
 */
#include "http/auth.hpp"

#include "domain/accounts.hpp"
#include "util/errors.hpp"

namespace quillmere::service {

std::optional<User> optional_user(App& app, const httplib::Request& request) {
    if (!request.has_header("Authorization")) return std::nullopt;
    const std::string header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // A header that is only "Bearer " or that uses another scheme is refused with 401; it is not
    // treated as if no header had been sent.
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) throw unauthorized("Invalid token");
    return user_for_access_token(app, header.substr(prefix.size()));
}

User require_user(App& app, const httplib::Request& request) {
    auto user = optional_user(app, request);
    // An absent header reaches this point as nullopt and becomes a 401 with the default detail.
    if (!user) throw unauthorized();
    return *user;
}

User require_admin(App& app, const httplib::Request& request) {
    User user = require_user(app, request);
    if (!user.is_admin()) throw forbidden("Administrator access required");
    return user;
}

}  // namespace quillmere::service
