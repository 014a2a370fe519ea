// Accounts as stored, and the two shapes in which they leave the service.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "storage/database.hpp"

namespace quillmere::service {

struct User {
    std::int64_t id = 0;
    std::optional<std::string> phone, email, name;
    std::string role = "customer";
    std::int64_t balance = 0;
    bool is_blocked = false;
    std::optional<std::string> password_hash, avatar_path, last_platform;
    std::optional<std::int64_t> last_opened_at, last_seen_at;

    bool is_admin() const { return role == "admin"; }
};

std::optional<User> find_user(SQLite::Database& c, std::int64_t id);
std::optional<User> find_user_by_phone(SQLite::Database& c, const std::string& phone);
std::optional<User> find_user_by_email(SQLite::Database& c, const std::string& email);

/** The `user record`: id, email, phone, name, role, avatar_url. */
nlohmann::json user_record(const User& user);

/** The `admin user record`, which adds money, blocking and presence. */
nlohmann::json admin_user_record(SQLite::Database& c, const User& user);

/** Server-relative media path for a stored file name, or null. */
nlohmann::json media_url(const std::optional<std::string>& stored, const char* folder);

/** Columns selected by the finders, in User's order. */
extern const char* const kUserColumns;
User read_user(SQLite::Statement& row);

}  // namespace quillmere::service
