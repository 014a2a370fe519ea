// Finding words inside a book and listing its chapters, for whoever may see
// the book, searching only the pages they may read (see book_access.hpp).
//
// What a reader types: words, each found by its beginning ("zircon" finds
// "zirconia"), and phrases in double quotes, whose words must follow one
// another (the last again by its beginning); a page must hold all of them.
// Both sides are compared as util/search_text normalises them.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/app.hpp"
#include "domain/users.hpp"

namespace quillmere::service {

constexpr std::size_t kMaxSearchCharacters = 200;
constexpr std::int64_t kMaxSearchHits = 100;

/** A word or quoted phrase of a search, as normalised tokens. */
struct SearchTerm {
    std::vector<std::string> tokens;
};

/** The terms of what a reader typed; an unclosed quote runs to the end. */
std::vector<SearchTerm> search_terms(std::string_view typed);

/** The FTS5 expression for the terms: every token quoted, so nothing typed acts as query syntax. */
std::string search_expression(const std::vector<SearchTerm>& terms);

/**
 * {query, total, hits: [{page_number, snippet: [{text, match}], boxes: [{x, y, w, h}]}]}: one hit per
 * matching page the caller may read, in page order, the first `limit` of `total`. While the book's
 * text is still being read, no hits and "pending": true. 422 without a query or with one over 200
 * characters; 404 when the book is hidden from the caller.
 */
nlohmann::json search_book(App& app, const std::optional<User>& caller, std::int64_t book_id,
                           const std::optional<std::string>& typed, std::int64_t limit);

/** {chapters: [{title, page_number, level}]} from the PDF's outline, with "pending": true while it is being read. */
nlohmann::json book_chapters(App& app, const std::optional<User>& caller, std::int64_t book_id);

}  // namespace quillmere::service
