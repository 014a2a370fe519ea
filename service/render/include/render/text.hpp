// The words of a PDF's pages with their places on the page, and its outline
// (chapters), read by poppler in the same limited workers as page images, so
// a hostile PDF costs a worker, never the service.
//
//   Result<std::vector<PageText>> pages = extract_page_text(pdf, 1, 16, limits);
//   for (const PageText& page : pages.value())
//       for (const Word& word : page.words) index(page.page_number, word.text, word.box);
//   Result<std::vector<OutlineEntry>> chapters = extract_outline(pdf, limits);
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "render/pages.hpp"

namespace quillmere::render {

// A rectangle on the page as fractions of the page's width and height as the
// page is shown (its own rotation applied), measured from the top-left corner.
struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// One word as a reader reads it: right-to-left words in their logical order.
struct Word {
    std::string text;
    Box box;
};

struct PageText {
    int page_number = 0;
    std::vector<Word> words;  // in reading order
};

// An entry of the PDF's outline, in document order; level 0 is the top.
struct OutlineEntry {
    std::string title;
    int page_number = 0;
    int level = 0;
};

// A run of glyphs as poppler reports it: visual order, left to right.
struct TextBox {
    std::string text;
    Box box;
    bool space_after = false;
};

// Bounds on what one answer may carry; longer words are cut, extra words and
// entries dropped.
inline constexpr std::size_t max_word_bytes = 200;
inline constexpr int max_words_per_page = 20'000;
inline constexpr std::size_t max_title_bytes = 600;
inline constexpr int max_outline_entries = 5'000;
inline constexpr int max_outline_depth = 16;

// Turns poppler's boxes (any unit, as long as all share it) into words in
// reading order: glyph runs that touch on a line become one word, a word of
// Arabic script has its letters put back in logical order, and a line's words
// follow its direction (right to left when Arabic-script letters outnumber
// the others), with embedded runs of the other direction kept in their order.
std::vector<Word> words_in_reading_order(const std::vector<TextBox>& boxes);

// The words of pages first_page..last_page (1-based; pages past the end are
// left out) of the PDF, boxes as page fractions.
Result<std::vector<PageText>> extract_page_text(const std::filesystem::path& pdf, int first_page, int last_page,
                                                const Limits& limits);

// The PDF's outline; entries without a page inside the document take the page
// of their first entry below that has one, or are left out with what is below.
Result<std::vector<OutlineEntry>> extract_outline(const std::filesystem::path& pdf, const Limits& limits);

}  // namespace quillmere::render
