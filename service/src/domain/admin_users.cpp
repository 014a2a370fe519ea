/*
 * Lists and changes users for the administrator console. Every change is a single database write,
 * and an UPDATE that touches no row is reported as 404. Blocking also revokes the user's refresh
 * tokens in that same write.
 */
#include "domain/admin_users.hpp"

#include "domain/accounts.hpp"
#include "domain/catalogue.hpp"
#include "util/errors.hpp"
#include "domain/identity.hpp"
#include "util/crypto.hpp"

namespace quillmere::service {

namespace {

/** Runs one UPDATE of a user; 404 when it changed nothing. */
template <class... Values>
void update_user(App& app, const std::string& sql, const Values&... values) {
    // exec answers the number of rows changed, which is 0 only for an unknown id.
    const int changed = app.db().write([&](SQLite::Database& c) { return exec(c, sql, values...); });
    if (changed == 0) throw not_found("User not found");
}

}  // namespace

nlohmann::json list_users(App& app, const std::optional<std::string>& search) {
    return app.db().read([&](SQLite::Database& c) {
        // With no search every parameter is NULL, and `?1 IS NULL` lets every user through.
        const auto pattern = search ? std::optional(like_pattern(*search)) : std::nullopt;
        // Numbers are stored in one form (989121234567); the console shows and people type others.
        const auto digits = search ? phone_search_digits(*search) : std::nullopt;
        // The digit pattern is only tried against phone, and only when the search yields digits.
        const auto phone_pattern = digits ? std::optional(like_pattern(*digits)) : std::nullopt;
        // The numbered parameters ?1 and ?2 are each bound once and reused in several conditions.
        auto rows = query(c, std::string("SELECT ") + kUserColumns +
                                 " FROM users WHERE ?1 IS NULL OR name LIKE ?1 ESCAPE '\\' OR phone LIKE ?1 ESCAPE '\\' "
                                 "OR email LIKE ?1 ESCAPE '\\' OR phone LIKE ?2 ESCAPE '\\' ORDER BY id DESC",
                          pattern, phone_pattern);
        nlohmann::json users = nlohmann::json::array();
        while (rows.executeStep()) users.push_back(admin_user_record(c, read_user(rows)));
        // total counts all users, not only those the search matched.
        return nlohmann::json{{"users", users}, {"total", scalar(c, "SELECT COUNT(*) FROM users").value_or(0)}};
    });
}

nlohmann::json admin_user(App& app, std::int64_t id) {
    return app.db().read([&](SQLite::Database& c) {
        auto user = find_user(c, id);
        if (!user) throw not_found("User not found");
        return admin_user_record(c, *user);
    });
}

void set_role(App& app, const User& admin, std::int64_t id, const std::string& role) {
    if (role != "admin" && role != "customer") throw invalid("'role' must be admin or customer");
    // Only demoting oneself is refused; setting one's own role to admin passes.
    if (id == admin.id && role != "admin") throw bad_request("You cannot remove your own administrator access");
    update_user(app, "UPDATE users SET role = ? WHERE id = ?", role, id);
}

void set_blocked(App& app, const User& admin, std::int64_t id, bool blocked) {
    // Only blocking oneself is refused; unblocking passes.
    if (id == admin.id && blocked) throw bad_request("You cannot block your own account");
    const int changed = app.db().write([&](SQLite::Database& c) {
        const int count = exec(c, "UPDATE users SET is_blocked = ? WHERE id = ?", blocked, id);
        // A blocked user's sessions end with their refresh tokens.
        if (blocked) exec(c, "UPDATE refresh_tokens SET revoked = 1 WHERE user_id = ?", id);
        return count;
    });
    if (changed == 0) throw not_found("User not found");
}

void set_password(App& app, std::int64_t id, const std::string& password) {
    // The password is checked before it is hashed, so a refused one is never hashed.
    check_new_password(password);
    update_user(app, "UPDATE users SET password_hash = ? WHERE id = ?", hash_password(password), id);
}

}  // namespace quillmere::service
