// Access tokens (HS256 JWTs, algorithm fixed on verification) and refresh tokens
// (random, stored hashed, rotated on every use).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/app.hpp"
#include "domain/users.hpp"

namespace quillmere::service {

constexpr std::int64_t kRefreshTokenSeconds = 30 * 24 * 3600;

/** A signed access token, valid for the configured lifetime. */
std::string issue_access_token(const App& app, const User& user);

/** The user id of a valid, unexpired access token; throws 401 otherwise. */
std::int64_t verify_access_token(const App& app, const std::string& token);

/** A new refresh token for the user, stored as its hash. */
std::string issue_refresh_token(App& app, SQLite::Database& c, std::int64_t user_id);

/** The sign-in answer: access_token, refresh_token, token_type and user. */
nlohmann::json token_answer(App& app, SQLite::Database& c, const User& user);

/**
 * Exchanges a refresh token for a new pair. The old one dies; presenting a dead
 * one again revokes every refresh token of that user (it was probably stolen).
 */
nlohmann::json rotate_refresh_token(App& app, const std::string& refresh_token);

// Ending sessions deletes their refresh tokens rather than marking them used: a
// client later presenting one gets a plain 401, not the reuse alarm above that
// would also end the sessions still meant to live.

/** Ends the session of `refresh_token` when it exists; nothing otherwise (signing out). */
void end_session(App& app, const std::string& refresh_token);

/** Ends every session of the user but the one of `keep`, when given and the user's. */
void end_other_sessions(SQLite::Database& c, std::int64_t user_id, const std::optional<std::string>& keep);

}  // namespace quillmere::service
