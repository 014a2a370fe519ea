/*
 * Carries out account operations on the users table: signing in by one-time code or by password,
 * registering, renaming, changing the password and recording the client's platform. Each step runs
 * inside a callback given to app.db().read or app.db().write, and failures are thrown as the error
 * helpers' exceptions (unauthorized, forbidden, conflict, invalid). Successful sign-ins end in
 * token_answer, and a phone that is_admin_phone accepts gets the admin role when its account is
 * created or when it signs in by code.
 */
#include "domain/accounts.hpp"

#include "util/errors.hpp"
#include "domain/identity.hpp"
#include "domain/platforms.hpp"
#include "domain/tokens.hpp"
#include "util/crypto.hpp"

namespace quillmere::service {

namespace {

// One message for every blocked-account refusal, whichever path detects it.
const char* const kBlocked = "Your account has been blocked. Please contact support.";

// Any channel other than "phone" is looked up as an e-mail address.
std::optional<User> find_by_target(SQLite::Database& c, const CodeTarget& target) {
    return target.channel == "phone" ? find_user_by_phone(c, target.normalised) : find_user_by_email(c, target.normalised);
}

// Stores the identifier in exactly one of phone or email according to the channel, an empty name
// as NULL, and returns the new row's id; code sign-ups pass no password hash.
std::int64_t create_user(App& app, SQLite::Database& c, const CodeTarget& target, const std::optional<std::string>& name,
                         const std::optional<std::string>& password_hash) {
    const bool admin = target.channel == "phone" && app.is_admin_phone(target.normalised);
    exec(c, "INSERT INTO users (phone, email, name, role, password_hash, created_at) VALUES (?, ?, ?, ?, ?, ?)",
         target.channel == "phone" ? std::optional(target.normalised) : std::nullopt,
         target.channel == "email" ? std::optional(target.normalised) : std::nullopt,
         name && !name->empty() ? name : std::nullopt, admin ? "admin" : "customer", password_hash, app.now());
    return c.getLastInsertRowid();
}

}  // namespace

// Blocking is checked on every token use, so a blocked user is refused with forbidden even while
// holding an unexpired token.
User user_for_access_token(App& app, const std::string& token) {
    const std::int64_t id = verify_access_token(app, token);
    auto user = app.db().read([&](SQLite::Database& c) { return find_user(c, id); });
    if (!user) throw unauthorized("Invalid token");
    if (user->is_blocked) throw forbidden(kBlocked);
    return *user;
}

// Lookup, creation and any updates share one write callback; an existing name is only filled when
// it is empty, never overwritten.
nlohmann::json sign_in_with_code(App& app, const CodeTarget& target, const std::optional<std::string>& name) {
    return app.db().write([&](SQLite::Database& c) {
        auto user = find_by_target(c, target);
        if (!user) {
            user = find_user(c, create_user(app, c, target, name, std::nullopt));
        } else {
            if (user->is_blocked) throw forbidden(kBlocked);
            if (name && !name->empty() && (!user->name || user->name->empty())) {
                exec(c, "UPDATE users SET name = ? WHERE id = ?", *name, user->id);
                user->name = name;
            }
        }
        // Phones named by --admin-phone become administrators when they sign in.
        if (target.channel == "phone" && app.is_admin_phone(target.normalised) && !user->is_admin()) {
            exec(c, "UPDATE users SET role = 'admin' WHERE id = ?", user->id);
            user->role = "admin";
        }
        return token_answer(app, c, *user);
    });
}

nlohmann::json sign_in_with_password(App& app, const std::string& identifier, const std::string& password,
                                     const std::string& client_address) {
    const auto email = normalise_email(identifier);
    // The identifier is tried as an e-mail first and as a phone only when that fails.
    const auto phone = email ? std::nullopt : normalise_phone(identifier);
    // One account is one key however its identifier is typed.
    const std::string key = email ? "email:" + *email : phone ? "phone:" + *phone : "typed:" + identifier;
    SignInThrottle& throttle = app.sign_in_throttle();
    // The throttle is consulted before the database is touched.
    throttle.check(key, client_address, app.now());
    auto user = app.db().read([&](SQLite::Database& c) -> std::optional<User> {
        if (email) return find_user_by_email(c, *email);
        if (phone) return find_user_by_phone(c, *phone);
        return std::nullopt;
    });
    const bool matches = [&] {
        // The place from take_hash_place is held until the password check finishes.
        const auto place = throttle.take_hash_place();
        // Verify against a throwaway hash when there is no account, so both cases cost the same.
        static const std::string decoy = hash_password(random_token(16));
        return verify_password(user && user->password_hash ? *user->password_hash : decoy, password);
    }();
    // No account, no password and a wrong password all record a failure and give the same message,
    // so the answer does not show which one it was.
    if (!user || !user->password_hash || !matches) {
        throttle.record_failure(key, client_address, app.now());
        throw unauthorized("Incorrect phone, e-mail or password");
    }
    // The block check comes after the password check and the throttle reset, so only someone with
    // the right password learns the account is blocked.
    throttle.clear(key);
    if (user->is_blocked) throw forbidden(kBlocked);
    return app.db().write([&](SQLite::Database& c) { return token_answer(app, c, *user); });
}

nlohmann::json register_account(App& app, const CodeTarget& target, const std::optional<std::string>& name,
                                const std::string& password) {
    // The password is checked and hashed before the write callback starts.
    check_new_password(password);
    const std::string hash = hash_password(password);
    return app.db().write([&](SQLite::Database& c) {
        // Checked inside the same write that inserts, so an existing phone or e-mail yields
        // conflict rather than a second row.
        if (find_by_target(c, target)) throw conflict("An account with this phone or e-mail already exists");
        const std::int64_t id = create_user(app, c, target, name, hash);
        return nlohmann::json{{"id", std::to_string(id)}, {"message", "Account created"}};
    });
}

User update_own_name(App& app, std::int64_t user_id, const std::optional<std::string>& name) {
    return app.db().write([&](SQLite::Database& c) {
        // An absent or empty name clears the stored name to NULL.
        exec(c, "UPDATE users SET name = ? WHERE id = ?", name && !name->empty() ? name : std::nullopt, user_id);
        return *find_user(c, user_id);
    });
}

void check_new_password(const std::string& password) {
    // size() counts bytes, so a character of several bytes, as in Persian, counts more than once
    // toward both bounds.
    if (password.size() < kMinPasswordLength)
        throw invalid("The password must have at least " + std::to_string(kMinPasswordLength) + " characters");
    if (password.size() > kMaxPasswordLength) throw invalid("The password is too long");
}

void change_own_password(App& app, std::int64_t user_id, const std::string& current, const std::string& replacement,
                         const std::optional<std::string>& current_session) {
    check_new_password(replacement);
    auto user = app.db().read([&](SQLite::Database& c) { return find_user(c, user_id); });
    if (!user) throw unauthorized();
    // An account with no password hash, such as one created by code, may set a password without
    // giving the current one.
    if (user->password_hash && !verify_password(*user->password_hash, current))
        throw bad_request("The current password is incorrect");
    // Hashing happens outside the write callback; the new hash and the ending of the user's other
    // sessions, given current_session, share one write.
    const std::string hash = hash_password(replacement);
    app.db().write([&](SQLite::Database& c) {
        exec(c, "UPDATE users SET password_hash = ? WHERE id = ?", hash, user_id);
        end_other_sessions(c, user_id, current_session);
    });
}

void record_presence(App& app, std::int64_t user_id, const std::string& requested_platform) {
    // An unknown platform name is stored as known_platform_or_web gives it back, falling back to
    // web.
    const std::string platform = known_platform_or_web(requested_platform);
    const std::int64_t now = app.now();
    app.db().write([&](SQLite::Database& c) {
        // last_opened_at and last_seen_at both get the same now.
        exec(c, "UPDATE users SET last_platform = ?, last_opened_at = ?, last_seen_at = ? WHERE id = ?", platform, now, now,
             user_id);
    });
}

}  // namespace quillmere::service
