// A small book with words to find: English, Persian written with Persian and
// with Arabic letter forms, a zero-width non-joiner, digits of three kinds,
// harakat, and an outline two levels deep. The text is laid out by Pango
// (shaped, right to left where it should be), as real books are made.
#pragma once

#include <string>
#include <vector>

#include "render/render.hpp"

namespace quillmere::render::testing {

// The lines of each page, in the order they are drawn from the top; each
// fits the page's width.
const std::vector<std::vector<std::string>>& searchable_book_pages();

// Its outline as the PDF carries it: {title, page, level} in document order.
const std::vector<OutlineEntry>& searchable_book_outline();

// The PDF bytes (A5 pages).
Bytes searchable_book_pdf();

}  // namespace quillmere::render::testing
