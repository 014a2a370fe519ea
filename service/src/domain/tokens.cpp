/*
 * Issues and checks a session's credentials: a short-lived signed access token carrying the user's
 * id and profile, and an opaque refresh token stored only as its SHA-256 hash. token_answer issues
 * both; rotate_refresh_token trades a refresh token for a new pair and revokes the old one;
 * end_session and end_other_sessions delete stored refresh tokens. Access tokens are checked
 * without the database, from the HMAC signature made with the app secret and from the expiry time.
 */
#include "domain/tokens.hpp"

#include "util/errors.hpp"
#include "util/json_ids.hpp"
#include "util/crypto.hpp"

namespace quillmere::service {

namespace {

// The header never varies, so it is encoded once and prefixed to every token.
const std::string kHeader = base64url_encode(R"({"alg":"HS256","typ":"JWT"})");

nlohmann::json or_null(const std::optional<std::string>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

std::string issue_access_token(const App& app, const User& user) {
    const std::int64_t now = app.now();
    // Absent profile fields go out as JSON null. With now 1000 and access_token_seconds 900, exp
    // is 1900, and the token is accepted while now is before 1900.
    const nlohmann::json claims{{"sub", id_text(user.id)}, {"email", or_null(user.email)}, {"phone", or_null(user.phone)},
                                {"name", or_null(user.name)}, {"role", user.role},          {"typ", "access"},
                                {"iat", now},                 {"exp", now + app.config().access_token_seconds}};
    const std::string signing_input = kHeader + "." + base64url_encode(claims.dump());
    // The signature covers the encoded header and claims joined by a dot, exactly what
    // verify_access_token recomputes.
    return signing_input + "." + base64url_encode(hmac_sha256(app.secret(), signing_input));
}

std::int64_t verify_access_token(const App& app, const std::string& token) {
    const auto first = token.find('.');
    const auto second = first == std::string::npos ? first : token.find('.', first + 1);
    // Exactly two dots are required: in "a.b.c", first is 1 and second is 3, and a fourth part is
    // refused.
    if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) throw unauthorized("Invalid token");
    try {
        // The algorithm is fixed: the header must name HS256, whatever else it says.
        const auto header = nlohmann::json::parse(base64url_decode(token.substr(0, first)));
        if (!header.is_object() || header.value("alg", "") != "HS256") throw unauthorized("Invalid token");
        // The signature is checked before the claims are parsed, so the claims of a forged token
        // are never read.
        const std::string expected = hmac_sha256(app.secret(), token.substr(0, second));
        if (!constant_time_equal(expected, base64url_decode(token.substr(second + 1)))) throw unauthorized("Invalid token");
        const auto claims = nlohmann::json::parse(base64url_decode(token.substr(first + 1, second - first - 1)));
        if (!claims.is_object() || claims.value("typ", "") != "access" || !claims["exp"].is_number_integer() ||
            !claims["sub"].is_string())
            throw unauthorized("Invalid token");
        // Expiry gets its own message, so a client can tell a token it should refresh from a bad
        // one.
        if (claims["exp"].get<std::int64_t>() <= app.now()) throw unauthorized("Token expired");
        auto id = id_from_json(claims["sub"]);
        if (!id) throw unauthorized("Invalid token");
        return *id;
    } catch (const ApiError& error) {
        if (error.status == 401) throw;
        throw unauthorized("Invalid token");
    } catch (const std::exception&) {
        throw unauthorized("Invalid token");
    }
}

std::string issue_refresh_token(App& app, SQLite::Database& c, std::int64_t user_id) {
    // The plain token is returned once and only its hash is stored. Writing through the caller's
    // connection keeps the insert inside the caller's write.
    const std::string token = random_token(32);
    exec(c, "INSERT INTO refresh_tokens (token_hash, user_id, expires_at) VALUES (?, ?, ?)", sha256_hex(token), user_id,
         app.now() + kRefreshTokenSeconds);
    return token;
}

nlohmann::json token_answer(App& app, SQLite::Database& c, const User& user) {
    return {{"access_token", issue_access_token(app, user)},
            {"refresh_token", issue_refresh_token(app, c, user.id)},
            {"token_type", "bearer"},
            {"expires_in", app.config().access_token_seconds},
            {"user", user_record(user)}};
}

nlohmann::json rotate_refresh_token(App& app, const std::string& refresh_token) {
    struct Outcome {
        std::optional<nlohmann::json> answer;
        std::string failure;
        int status = 401;
    };
    // Refusals are returned from the write and thrown only after it finishes, so the write's
    // lambda ends normally even when a revocation preceded the refusal.
    const Outcome outcome = app.db().write([&](SQLite::Database& c) {
        auto row = query(c, "SELECT user_id, expires_at, revoked FROM refresh_tokens WHERE token_hash = ?",
                         sha256_hex(refresh_token));
        if (!row.executeStep()) return Outcome{std::nullopt, "Invalid refresh token"};
        const std::int64_t user_id = row.getColumn(0).getInt64();
        // Presenting a token already revoked revokes every refresh token of that user.
        if (row.getColumn(2).getInt() != 0) {
            exec(c, "UPDATE refresh_tokens SET revoked = 1 WHERE user_id = ?", user_id);
            return Outcome{std::nullopt, "Refresh token already used"};
        }
        // The token is revoked before the expiry check, so an expired token is used up as well.
        exec(c, "UPDATE refresh_tokens SET revoked = 1 WHERE token_hash = ?", sha256_hex(refresh_token));
        if (row.getColumn(1).getInt64() <= app.now()) return Outcome{std::nullopt, "Refresh token expired"};
        auto user = find_user(c, user_id);
        if (!user) return Outcome{std::nullopt, "Invalid refresh token"};
        // A blocked user gets 403 rather than the 401 of the other refusals.
        if (user->is_blocked) return Outcome{std::nullopt, "Your account has been blocked. Please contact support.", 403};
        return Outcome{token_answer(app, c, *user), ""};
    });
    if (!outcome.answer) throw ApiError(outcome.status, outcome.failure);
    return *outcome.answer;
}

void end_session(App& app, const std::string& refresh_token) {
    app.db().write([&](SQLite::Database& c) { exec(c, "DELETE FROM refresh_tokens WHERE token_hash = ?", sha256_hex(refresh_token)); });
}

void end_other_sessions(SQLite::Database& c, std::int64_t user_id, const std::optional<std::string>& keep) {
    // keep names the session that survives; every other refresh token of the user is deleted.
    exec(c, "DELETE FROM refresh_tokens WHERE user_id = ? AND token_hash <> ?", user_id, keep ? sha256_hex(*keep) : std::string());
}

}  // namespace quillmere::service
