// User management for administrators: finding users, their records, and the
// changes the console makes (role, blocking, password). Balances are the wallet's.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/app.hpp"
#include "domain/users.hpp"

namespace quillmere::service {

/**
 * {users, total}, newest first. A search matches names, e-mail addresses and
 * phone numbers; a number matches however it is written (with or without the
 * leading 0 or +98, spaced, in Persian or Arabic-Indic digits), whole or in part.
 */
nlohmann::json list_users(App& app, const std::optional<std::string>& search);

/** The admin user record; 404 when there is no such user. */
nlohmann::json admin_user(App& app, std::int64_t id);

/** Makes a user "admin" or "customer"; administrators cannot demote themselves. */
void set_role(App& app, const User& admin, std::int64_t id, const std::string& role);

/** Blocks or unblocks a user; blocking ends the user's sessions. Nobody blocks themselves. */
void set_blocked(App& app, const User& admin, std::int64_t id, bool blocked);

/** Gives a user a new password. */
void set_password(App& app, std::int64_t id, const std::string& password);

}  // namespace quillmere::service
