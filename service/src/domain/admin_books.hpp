// Book management for administrators: create, change and delete books with their
// tags and credits (people are made from credited names as needed).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "domain/app.hpp"

namespace quillmere::service {

/** Creates a book from a `book request body`; answers the admin book record. */
nlohmann::json create_book(App& app, const nlohmann::json& body);

/** Changes the fields present in the body; answers the admin book record. */
nlohmann::json update_book(App& app, std::int64_t id, const nlohmann::json& body);

/** Deletes a book; purchases keep their titles. Answers the stored file names it had. */
void delete_book(App& app, std::int64_t id);

/** Finds the person with this name (any case) or creates one. */
std::int64_t person_named(SQLite::Database& c, const std::string& name);

}  // namespace quillmere::service
