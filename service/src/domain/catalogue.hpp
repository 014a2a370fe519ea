// The catalogue as the store shows it: book records with their group, tags and
// credits, listings with search and paging, people and their books.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/app.hpp"
#include "storage/database.hpp"

namespace quillmere::service {

/** Contributor roles, in display order. */
const std::vector<std::string>& credit_roles();

struct BookQuery {
    std::optional<std::string> search;
    std::optional<std::int64_t> category_id;
    bool include_unpublished = false;
    bool featured_only = false;
    std::int64_t limit = 20;
    std::int64_t offset = 0;
};

struct Viewer {
    std::optional<std::int64_t> user_id;
    bool admin = false;
};

/** {books, total} for a query; `owned` is set when the viewer is signed in. */
nlohmann::json list_books(SQLite::Database& c, const BookQuery& query, const Viewer& viewer);

/** One book; nullopt when missing or unpublished for somebody who neither owns it nor administers. */
std::optional<nlohmann::json> find_book(SQLite::Database& c, std::int64_t id, const Viewer& viewer);

/** The books a user owns (bought or delivered with a package), newest first. */
nlohmann::json library_books(SQLite::Database& c, std::int64_t user_id, const std::optional<std::string>& search);

bool owns_book(SQLite::Database& c, std::int64_t user_id, std::int64_t book_id);

/** The full record of a book by id (admin view included), or nullopt. */
std::optional<nlohmann::json> book_record_by_id(SQLite::Database& c, std::int64_t id, const Viewer& viewer,
                                                bool admin_fields);

/** A person's published books, each with the person's `roles` on it. */
std::optional<nlohmann::json> person_with_books(SQLite::Database& c, std::int64_t person_id, const Viewer& viewer);

nlohmann::json list_categories(SQLite::Database& c);

/** A record's group, sent once: {id, name} from a joined category, or null when there is none. */
nlohmann::json category_of(const SQLite::Column& id, const SQLite::Column& name);

/** Sets a book's or package's `cover_image_url`, `cover_image_md` and `cover_image_sm` from its
 *  stored cover (the upload and its 600 and 200 px copies); all three null without one. */
void put_cover_urls(nlohmann::json& record, const std::optional<std::string>& cover);

/** "a، b" of the book's authors. */
std::string authors_text(SQLite::Database& c, std::int64_t book_id);

// The same reads, each in its own read transaction, for callers outside the domain.

nlohmann::json list_books(App& app, const BookQuery& query, const Viewer& viewer);
/** One book as `find_book` sees it; 404 when it is not there for this viewer. */
nlohmann::json book_for(App& app, std::int64_t id, const Viewer& viewer);
nlohmann::json library_books(App& app, std::int64_t user_id, const std::optional<std::string>& search);
nlohmann::json list_categories(App& app);
/** A person with their books; 404 when there is no such person. */
nlohmann::json person_for(App& app, std::int64_t person_id, const Viewer& viewer);

/** A LIKE pattern matching `text` anywhere, with wildcards escaped (use ESCAPE '\'). */
std::string like_pattern(const std::string& text);

}  // namespace quillmere::service
