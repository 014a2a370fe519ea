// Book management for administrators: create, change and delete books with their
// tags and credits (people are made from credited names as needed).
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/app.hpp"

namespace quillmere::service {

/** A field to change: absent leaves it; for nullable fields an inner nullopt clears it. */
template <class T>
using Change = std::optional<T>;

/** The fields of a `book request body`, as read and range-checked by the HTTP layer. */
struct BookChanges {
    Change<std::string> title;
    Change<std::int64_t> price, preview_pages;
    Change<std::optional<std::string>> language, format, publication_date, edition, description, physical_url;
    Change<bool> published, featured;
    Change<std::string> sale_mode;
    Change<std::optional<std::int64_t>> category_id;
    Change<std::vector<std::int64_t>> tag_ids;
    /** Credited names by role, in order; an empty map removes every credit. */
    Change<std::map<std::string, std::vector<std::string>>> credits;
};

constexpr std::size_t kMaxTitleLength = 300;
constexpr std::size_t kMaxDescriptionLength = 100'000;
constexpr std::int64_t kMaxPreviewPages = 100'000;

/** Creates a book; answers the admin book record. 422 without a title. */
nlohmann::json create_book(App& app, const BookChanges& changes);

/** Changes the fields given; answers the admin book record. */
nlohmann::json update_book(App& app, std::int64_t id, const BookChanges& changes);

/** The admin book record; 404 when there is no such book. */
nlohmann::json admin_book(App& app, std::int64_t id);

/** Every book, published or not, matching an optional search. */
nlohmann::json admin_books(App& app, const std::optional<std::string>& search);

/** Deletes a book with its files and rendered pages; purchases keep their titles. */
void delete_book(App& app, std::int64_t id);

/** Finds the person with this name (any case) or creates one. */
std::int64_t person_named(SQLite::Database& c, const std::string& name);

}  // namespace quillmere::service
