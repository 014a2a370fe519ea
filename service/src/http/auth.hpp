// Who is calling: the bearer token of a request, checked against the accounts.
#pragma once

#include <httplib.h>

#include <optional>

#include "domain/app.hpp"
#include "domain/users.hpp"

namespace quillmere::service {

/** The caller, or nullopt without an Authorization header; 401 for a bad token, 403 when blocked. */
std::optional<User> optional_user(App& app, const httplib::Request& request);

/** The caller; 401 without a valid token. */
User require_user(App& app, const httplib::Request& request);

/** The caller when an administrator; 403 for everybody else. */
User require_admin(App& app, const httplib::Request& request);

}  // namespace quillmere::service
