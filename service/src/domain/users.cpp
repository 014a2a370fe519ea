/*
 * Loads account rows from the users table and turns them into JSON. All three finders share one
 * SELECT built from kUserColumns, and read_user depends on that column order by index. user_record
 * gives the public shape. admin_user_record builds on it with balance, blocking, the total spent
 * across both purchase tables, the last platform and the last open time. Absent optional text
 * always appears as JSON null, never as a missing key.
 */
#include "domain/users.hpp"

#include "util/text.hpp"
#include "util/time.hpp"

namespace quillmere::service {

// read_user reads these columns by position, so id must stay at index 0 and last_seen_at at 11; a
// new column is appended here and read at the matching index.
const char* const kUserColumns =
    "id, phone, email, name, role, balance, is_blocked, password_hash, avatar_path, last_platform, last_opened_at, "
    "last_seen_at";

// Expects a statement already stepped onto a row of a SELECT of kUserColumns; nullable columns go
// through optional_text and optional_integer into the optional fields.
User read_user(SQLite::Statement& row) {
    User user;
    user.id = row.getColumn(0).getInt64();
    user.phone = optional_text(row.getColumn(1));
    user.email = optional_text(row.getColumn(2));
    user.name = optional_text(row.getColumn(3));
    user.role = row.getColumn(4).getString();
    user.balance = row.getColumn(5).getInt64();
    // Any nonzero stored value counts as blocked.
    user.is_blocked = row.getColumn(6).getInt() != 0;
    user.password_hash = optional_text(row.getColumn(7));
    user.avatar_path = optional_text(row.getColumn(8));
    user.last_platform = optional_text(row.getColumn(9));
    user.last_opened_at = optional_integer(row.getColumn(10));
    user.last_seen_at = optional_integer(row.getColumn(11));
    return user;
}

namespace {

// Only the first matching row is read; with no match the result is nullopt.
std::optional<User> find_by(SQLite::Database& c, const std::string& column, const auto& value) {
    auto row = query(c, std::string("SELECT ") + kUserColumns + " FROM users WHERE " + column + " = ?", value);
    if (!row.executeStep()) return std::nullopt;
    return read_user(row);
}

nlohmann::json text_or_null(const std::optional<std::string>& value) {
    // Keeps an absent value as an explicit null, so every record carries the same keys.
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

std::optional<User> find_user(SQLite::Database& c, std::int64_t id) { return find_by(c, "id", id); }
std::optional<User> find_user_by_phone(SQLite::Database& c, const std::string& phone) { return find_by(c, "phone", phone); }
std::optional<User> find_user_by_email(SQLite::Database& c, const std::string& email) { return find_by(c, "email", email); }

nlohmann::json media_url(const std::optional<std::string>& stored, const char* folder) {
    if (!stored) return nullptr;
    // The stored name is used as is, e.g. "u3-ab.jpg" in folder "avatars" gives
    // "/media/avatars/u3-ab.jpg".
    return std::string("/media/") + folder + "/" + *stored;
}

nlohmann::json user_record(const User& user) {
    return {{"id", id_text(user.id)},          {"email", text_or_null(user.email)},
            {"phone", text_or_null(user.phone)}, {"name", text_or_null(user.name)},
            {"role", user.role},                 {"avatar_url", media_url(user.avatar_path, "avatars")}};
}

nlohmann::json admin_user_record(SQLite::Database& c, const User& user) {
    nlohmann::json record = user_record(user);
    record["balance"] = user.balance;
    record["is_blocked"] = user.is_blocked;
    // Both purchase tables are summed in one query; COALESCE turns a user with no purchases into 0
    // rather than NULL, and value_or(0) covers an empty result.
    record["total_spent"] =
        scalar(c, "SELECT (SELECT COALESCE(SUM(amount), 0) FROM purchases WHERE user_id = ?1) + "
                  "(SELECT COALESCE(SUM(amount), 0) FROM package_purchases WHERE user_id = ?1)",
               user.id)
            .value_or(0);
    record["last_platform"] = text_or_null(user.last_platform);
    // A user who never opened the app gets null; otherwise the stored number is formatted through
    // iso8601.
    record["last_opened_at"] = user.last_opened_at ? nlohmann::json(iso8601(*user.last_opened_at)) : nlohmann::json(nullptr);
    return record;
}

}  // namespace quillmere::service
