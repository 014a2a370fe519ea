// Signing in and the user's own account: code sign-in (which also registers),
// password sign-in, profile changes, password changes and presence.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/app.hpp"
#include "domain/otp.hpp"
#include "domain/users.hpp"

namespace quillmere::service {

constexpr std::size_t kMinPasswordLength = 8;
constexpr std::size_t kMaxPasswordLength = 256;
constexpr std::int64_t kOnlineWindowSeconds = 90;

/** The user an access token names; 401 for a bad token or a gone user, 403 when blocked. */
User user_for_access_token(App& app, const std::string& token);

/** After a consumed code: finds or creates the account and answers the tokens. */
nlohmann::json sign_in_with_code(App& app, const CodeTarget& target, const std::optional<std::string>& name);

/**
 * Password sign-in by phone or e-mail; the same 401 for an unknown account and a wrong password.
 * 429 with Retry-After after too many failures for the identifier or the client address, or
 * while too many password hashes are running.
 */
nlohmann::json sign_in_with_password(App& app, const std::string& identifier, const std::string& password,
                                     const std::string& client_address);

/** Creates an account with a password for an identifier whose code was just consumed. */
nlohmann::json register_account(App& app, const CodeTarget& target, const std::optional<std::string>& name,
                                const std::string& password);

/** Changes what a user may change of their own record (only the name). */
User update_own_name(App& app, std::int64_t user_id, const std::optional<std::string>& name);

/**
 * Sets a new password and ends the user's other sessions: every refresh token but
 * `current_session` (the refresh token of the session making the change, when the
 * client names it) stops working.
 */
void change_own_password(App& app, std::int64_t user_id, const std::string& current, const std::string& replacement,
                         const std::optional<std::string>& current_session);

/** Throws 422 unless the password is acceptable. */
void check_new_password(const std::string& password);

/** Marks the user online now on `platform` (an unknown platform counts as "web"). */
void record_presence(App& app, std::int64_t user_id, const std::string& platform);

}  // namespace quillmere::service
