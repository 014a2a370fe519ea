// The stored text of books' PDFs: where each book's text stands, the words of
// each page with their boxes, the search index over the pages and the outline.
// Every write names the PDF it comes from and is dropped when the book has
// since got another file, so a slow read never overwrites a newer upload.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/text.hpp"
#include "storage/database.hpp"

namespace quillmere::service {

enum class TextStatus { none, pending, ready, failed };

/** "none" (no PDF), "pending", "ready" or "failed". */
const char* text_status_name(TextStatus status);

/** Where the text of the book's stored PDF `pdf_name` stands (none without a PDF). */
TextStatus text_status(SQLite::Database& c, std::int64_t book_id, const std::optional<std::string>& pdf_name);

/** Drops the book's text and marks the text of `pdf_name` as still to be read. */
void restart_book_text(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name);

/** Stores pages' words and search text; false (nothing stored) when the book's file is no longer `pdf_name`. */
bool store_page_text(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name,
                     const std::vector<render::PageText>& pages);

/** Stores the outline and marks the text ready; false when the book's file is no longer `pdf_name`. */
bool finish_book_text(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name,
                      const std::vector<render::OutlineEntry>& outline);

/** Drops what was stored and marks the text failed; false when the book's file is no longer `pdf_name`. */
bool fail_book_text(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name);

/** Books with a PDF whose text has not been read (pending, or never started). */
std::vector<std::int64_t> books_awaiting_text(SQLite::Database& c);

/** Pages 1..last_page whose search text matches the FTS5 expression: how many, and the first `limit` in order. */
struct MatchingPages {
    std::int64_t total = 0;
    std::vector<std::int64_t> first_pages;
};
MatchingPages matching_pages(SQLite::Database& c, std::int64_t book_id, const std::string& expression,
                             std::int64_t last_page, std::int64_t limit);

/** The stored words of a page in reading order (empty when none were stored). */
std::vector<render::Word> page_words(SQLite::Database& c, std::int64_t book_id, std::int64_t page_number);

/** The stored outline in document order. */
std::vector<render::OutlineEntry> book_outline(SQLite::Database& c, std::int64_t book_id);

}  // namespace quillmere::service
