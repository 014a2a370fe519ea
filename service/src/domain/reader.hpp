// The reader's own data per user: highlights (strokes and notes), bookmarks and
// the reading position. Every query names the caller, so nobody reaches another's.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/app.hpp"
#include "domain/users.hpp"

namespace quillmere::service {

/** Pages of a book the user may annotate; 404 when the book is not theirs to read. */
struct ReadableBook {
    std::int64_t id;
    std::int64_t page_count;
};
ReadableBook readable_book(SQLite::Database& c, const User& user, std::int64_t book_id);

constexpr std::int64_t kMaxPageNumber = 1'000'000;
constexpr std::size_t kMaxHighlightTextBytes = 256 * 1024;

/** A highlight, stroke or note as the reader sends it; percentages are of the page, rounded. */
struct NewHighlight {
    std::int64_t book_id = 0;
    std::int64_t page_number = 0;
    std::string text;
    std::string color = "#FCD34D";
    std::optional<std::int64_t> x_percent, y_percent, w_percent, h_percent;
};

nlohmann::json list_highlights(App& app, std::int64_t user_id, std::int64_t book_id);
nlohmann::json add_highlight(App& app, const User& user, const NewHighlight& highlight);
void delete_highlight(App& app, std::int64_t user_id, std::int64_t id);

constexpr std::int64_t kMaxNotesListed = 500;

/**
 * The user's text notes and marked pages across all books, newest first: one
 * entry per note ("kind": "note", with its text) and one per page holding marker
 * strokes ("kind": "highlight"). `search` finds notes by their text; marked
 * pages have none, so a search lists notes only.
 */
nlohmann::json my_notes(App& app, std::int64_t user_id, const std::optional<std::string>& search);

nlohmann::json list_bookmarks(App& app, std::int64_t user_id, std::int64_t book_id);
nlohmann::json all_bookmarks(App& app, std::int64_t user_id, const std::optional<std::string>& search);
nlohmann::json add_bookmark(App& app, const User& user, std::int64_t book_id, std::int64_t page);
void delete_bookmark(App& app, std::int64_t user_id, std::int64_t id);

nlohmann::json get_progress(App& app, std::int64_t user_id, std::int64_t book_id);
nlohmann::json save_progress(App& app, const User& user, std::int64_t book_id, std::int64_t page);

}  // namespace quillmere::service
