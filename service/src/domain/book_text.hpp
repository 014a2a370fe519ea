// The stored text of books' PDFs: where each book's text stands, the words of
// each page with their boxes, the search index over the pages and the outline.
// A page is stored the way a search reads it: its normalised tokens in the
// search index (one line a word) and its words' boxes and texts as compact
// records, so a query neither normalises nor parses a page.
// Every write names the PDF it comes from and is dropped when the book has
// since got another file, so a slow read never overwrites a newer upload.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

/**
 * Books with a PDF whose text has not been read: pending, never started, or failed (a stall or
 * crash may have come from a busy machine rather than the PDF, so each start tries once more).
 */
std::vector<std::int64_t> books_awaiting_text(SQLite::Database& c);

/** A page whose search text matches, with that text: its words' tokens, one line a word. */
struct MatchingPage {
    std::int64_t page_number = 0;
    std::string search_text;
};

/** Pages 1..last_page whose search text matches the FTS5 expression: how many, and the first `limit` in order. */
struct MatchingPages {
    std::int64_t total = 0;
    std::vector<MatchingPage> first_pages;
};
MatchingPages matching_pages(SQLite::Database& c, std::int64_t book_id, const std::string& expression,
                             std::int64_t last_page, std::int64_t limit);

/** A normalised token of a page and the index of the word it comes from. */
struct PageToken {
    std::string_view text;
    std::size_t word = 0;
};

/** The tokens of a page's search text in reading order (views into it). */
std::vector<PageToken> page_tokens(std::string_view search_text);

/** The stored words of a page in reading order, each word's box and text read only when asked for. */
class PageWords {
public:
    PageWords() = default;
    PageWords(std::string records, std::string texts);

    std::size_t size() const { return records_.size() / kRecordBytes; }
    /** The word's box as fractions of the page, to four decimals. */
    render::Box box(std::size_t word) const;
    std::string_view text(std::size_t word) const;

    // Per word: x, y, width and height in ten-thousandths of the page (16 bits
    // each), then the end of its text in the page's texts (32 bits), little-endian.
    static constexpr std::size_t kRecordBytes = 12;

private:
    std::string records_;
    std::string texts_;
};

/** The stored words of each page asked for, in that order (none for a page without stored words). */
std::vector<PageWords> page_words(SQLite::Database& c, std::int64_t book_id, const std::vector<std::int64_t>& page_numbers);

/** The stored outline in document order. */
std::vector<render::OutlineEntry> book_outline(SQLite::Database& c, std::int64_t book_id);

}  // namespace quillmere::service
