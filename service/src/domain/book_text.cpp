/*
 * Keeps the text extracted from each book's PDF in SQLite: a status row tied to the stored file
 * name and layout number, per-page word boxes and texts, FTS rows keyed by page_key, and the
 * outline. A reader of a book's text calls restart_book_text, then store_page_text for batches of
 * pages, and ends with finish_book_text or fail_book_text. Each of these three checks
 * still_current, so results for a file that has since been replaced are dropped. The search side
 * reads through text_status, matching_pages, page_tokens, page_words and book_outline.
 */
#include "domain/book_text.hpp"

#include <algorithm>
#include <cmath>

#include "util/search_text.hpp"

namespace quillmere::service {

namespace {

// One book's pages are one range of rowids in the search index.
constexpr std::int64_t kPagesPerBook = 1'048'576;

// Example: book 3, page 5 gives 3 * 1048576 + 5 = 3145733; page numbers must stay below
// kPagesPerBook to remain in their book's range.
std::int64_t page_key(std::int64_t book_id, std::int64_t page_number) { return book_id * kPagesPerBook + page_number; }

// What is stored for a page and how its tokens are normalised. Text stored in
// another layout reads as pending and is read again from the PDF, so a change
// to either bumps this number.
constexpr std::int64_t kTextLayout = 3;

// False when the book is gone, has no PDF, or now points at another file.
bool still_current(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name) {
    auto row = query(c, "SELECT pdf_path FROM books WHERE id = ?", book_id);
    return row.executeStep() && !row.getColumn(0).isNull() && row.getColumn(0).getString() == pdf_name;
}

// One status row per book, overwritten with the file name and the current layout.
void set_status(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name, const char* status) {
    exec(c,
         "INSERT INTO book_text (book_id, pdf_path, status, layout) VALUES (?, ?, ?, ?) "
         "ON CONFLICT (book_id) DO UPDATE SET pdf_path = excluded.pdf_path, status = excluded.status, layout = excluded.layout",
         book_id, pdf_name, status, kTextLayout);
}

// Leaves the book_text status row in place; callers set it afterwards.
void drop_text(SQLite::Database& c, std::int64_t book_id) {
    exec(c, "DELETE FROM book_page_words WHERE book_id = ?", book_id);
    // The rowid range covers every page key of the book, 0 through kPagesPerBook - 1.
    exec(c, "DELETE FROM book_page_text WHERE rowid BETWEEN ? AND ?", page_key(book_id, 0), page_key(book_id, kPagesPerBook - 1));
    exec(c, "DELETE FROM book_outline WHERE book_id = ?", book_id);
}

// Four decimals place a box to a tenth of a point on a large page.
constexpr double kBoxUnits = 10'000;

// A fraction of the page, clamped to 0..10000; NaN and negative values give 0. Example: 0.25 gives
// 2500.
std::uint16_t box_units(double fraction) {
    if (!(fraction > 0)) return 0;
    if (fraction >= 1) return static_cast<std::uint16_t>(kBoxUnits);
    return static_cast<std::uint16_t>(std::lround(fraction * kBoxUnits));
}

// Little-endian, low byte first, matching get_le.
void put_u16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Example: the bytes C4 09 read with bytes = 2 give 0x09C4 = 2500.
std::uint32_t get_le(const char* at, int bytes) {
    std::uint32_t value = 0;
    for (int index = bytes - 1; index >= 0; --index) value = (value << 8) | static_cast<unsigned char>(at[index]);
    return value;
}

}  // namespace

const char* text_status_name(TextStatus status) {
    switch (status) {
        case TextStatus::none: return "none";
        case TextStatus::pending: return "pending";
        case TextStatus::ready: return "ready";
        case TextStatus::failed: return "failed";
    }
    // Reached only for a value outside the enum's named cases.
    return "none";
}

TextStatus text_status(SQLite::Database& c, std::int64_t book_id, const std::optional<std::string>& pdf_name) {
    if (!pdf_name) return TextStatus::none;
    auto row = query(c, "SELECT status, layout FROM book_text WHERE book_id = ? AND pdf_path = ?", book_id, *pdf_name);
    // No row for this file name, because reading never began or the row belongs to an earlier
    // file, counts as pending.
    if (!row.executeStep()) return TextStatus::pending;
    const std::string status = row.getColumn(0).getString();
    // Text stored in another layout is read again (see books_awaiting_text).
    if (status == "ready") return row.getColumn(1).getInt64() == kTextLayout ? TextStatus::ready : TextStatus::pending;
    // Any status other than ready or failed is pending.
    return status == "failed" ? TextStatus::failed : TextStatus::pending;
}

// Drops the old text before marking the new file pending, so searches find nothing stale while it
// is read again.
void restart_book_text(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name) {
    drop_text(c, book_id);
    set_status(c, book_id, pdf_name, "pending");
}

bool store_page_text(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name,
                     const std::vector<render::PageText>& pages) {
    // Writes nothing and returns false when the book's file changed; the caller drops the batch.
    if (!still_current(c, book_id, pdf_name)) return false;
    SQLite::Statement store_words(c, "INSERT OR REPLACE INTO book_page_words (book_id, page_number, words, texts) VALUES (?, ?, ?, ?)");
    SQLite::Statement drop_search_text(c, "DELETE FROM book_page_text WHERE rowid = ?");
    SQLite::Statement store_search_text(c, "INSERT INTO book_page_text (rowid, text) VALUES (?, ?)");
    for (const render::PageText& page : pages) {
        // Pages outside 1..kPagesPerBook-1 are skipped so their keys stay in this book's range and
        // page 0 stays unused.
        if (page.page_number < 1 || page.page_number >= kPagesPerBook) continue;
        // The search text holds a line per word: its tokens, separated by spaces.
        std::string search_text, records, texts;
        records.reserve(page.words.size() * PageWords::kRecordBytes);
        for (const render::Word& word : page.words) {
            // A word with no tokens still ends its line, which keeps the line index equal to the
            // word index for page_tokens.
            bool first = true;
            for (const std::string& token : search_tokens(word.text)) {
                if (!first) search_text += ' ';
                search_text += token;
                first = false;
            }
            search_text += '\n';
            const render::Box& box = word.box;
            // Each record holds x, y, width and height as u16 values, followed by a u32 end offset
            // into texts, which box and text read back.
            for (double value : {box.x, box.y, box.width, box.height}) put_u16(records, box_units(value));
            texts += word.text;
            // Word texts are joined with no separator; the cumulative end offset is what marks
            // their bounds.
            put_u32(records, static_cast<std::uint32_t>(texts.size()));
        }
        store_words.reset();
        store_words.bind(1, book_id);
        store_words.bind(2, static_cast<std::int64_t>(page.page_number));
        store_words.bind(3, records.data(), static_cast<int>(records.size()));
        store_words.bind(4, texts.data(), static_cast<int>(texts.size()));
        store_words.exec();
        const std::int64_t key = page_key(book_id, page.page_number);
        // A page stored again already has a row under its key, so that row is deleted before the
        // insert.
        drop_search_text.reset();
        drop_search_text.bind(1, key);
        drop_search_text.exec();
        store_search_text.reset();
        store_search_text.bind(1, key);
        store_search_text.bind(2, search_text);
        store_search_text.exec();
    }
    return true;
}

bool finish_book_text(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name,
                      const std::vector<render::OutlineEntry>& outline) {
    if (!still_current(c, book_id, pdf_name)) return false;
    exec(c, "DELETE FROM book_outline WHERE book_id = ?", book_id);
    // Positions count from 0 in outline order, which book_outline sorts by.
    std::int64_t position = 0;
    for (const render::OutlineEntry& entry : outline)
        exec(c, "INSERT INTO book_outline (book_id, position, title, page_number, level) VALUES (?, ?, ?, ?, ?)", book_id,
             position++, entry.title, entry.page_number, entry.level);
    set_status(c, book_id, pdf_name, "ready");
    return true;
}

bool fail_book_text(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name) {
    if (!still_current(c, book_id, pdf_name)) return false;
    drop_text(c, book_id);
    set_status(c, book_id, pdf_name, "failed");
    return true;
}

// Lists books with a PDF and no text row, a row for another file, a pending or failed status, or
// ready text in an older layout, in id order; failed books are listed again.
std::vector<std::int64_t> books_awaiting_text(SQLite::Database& c) {
    auto rows = query(c,
                      "SELECT b.id FROM books b LEFT JOIN book_text t ON t.book_id = b.id WHERE b.pdf_path IS NOT NULL "
                      "AND (t.book_id IS NULL OR t.pdf_path != b.pdf_path OR t.status IN ('pending', 'failed') "
                      "OR (t.status = 'ready' AND t.layout != ?)) ORDER BY b.id",
                      kTextLayout);
    std::vector<std::int64_t> ids;
    while (rows.executeStep()) ids.push_back(rows.getColumn(0).getInt64());
    return ids;
}

MatchingPages matching_pages(SQLite::Database& c, std::int64_t book_id, const std::string& expression,
                             std::int64_t last_page, std::int64_t limit) {
    MatchingPages found;
    // No readable page gives total 0 and no pages.
    if (last_page < 1) return found;
    const std::int64_t first = page_key(book_id, 1), last = page_key(book_id, std::min(last_page, kPagesPerBook - 1));
    const std::string where = " FROM book_page_text WHERE book_page_text MATCH ?1 AND rowid BETWEEN ?2 AND ?3";
    // The count covers every matching page in the range; limit caps only first_pages, which come
    // in page order.
    found.total = scalar(c, "SELECT COUNT(*)" + where, expression, first, last).value_or(0);
    auto rows = query(c, "SELECT rowid, text" + where + " ORDER BY rowid LIMIT ?4", expression, first, last, limit);
    while (rows.executeStep())
        found.first_pages.push_back(MatchingPage{rows.getColumn(0).getInt64() - page_key(book_id, 0), rows.getColumn(1).getString()});
    return found;
}

// Tokens are views into search_text, which must outlive them. Example: "ore\n\nzircon body" gives
// ore (word 0) and zircon and body (word 2).
std::vector<PageToken> page_tokens(std::string_view search_text) {
    std::vector<PageToken> tokens;
    tokens.reserve(search_text.size() / 4);
    std::size_t word = 0, start = 0;
    for (std::size_t at = 0; at < search_text.size(); ++at) {
        // Tokens are letters and digits: every byte of theirs is above the space.
        const char c = search_text[at];
        if (static_cast<unsigned char>(c) > ' ') continue;
        if (at > start) tokens.push_back(PageToken{search_text.substr(start, at - start), word});
        // Each newline closes one word's line, so an empty line still advances the word index.
        if (c == '\n') ++word;
        start = at + 1;
    }
    // Keeps a last token that has no newline after it.
    if (start < search_text.size()) tokens.push_back(PageToken{search_text.substr(start), word});
    return tokens;
}

PageWords::PageWords(std::string records, std::string texts) : records_(std::move(records)), texts_(std::move(texts)) {}

// word must be below the record count; values come back as page fractions.
render::Box PageWords::box(std::size_t word) const {
    const char* record = records_.data() + word * kRecordBytes;
    auto part = [&](int index) { return get_le(record + 2 * index, 2) / kBoxUnits; };
    return render::Box{part(0), part(1), part(2), part(3)};
}

std::string_view PageWords::text(std::size_t word) const {
    auto end_of = [&](std::size_t index) { return get_le(records_.data() + index * kRecordBytes + 8, 4); };
    // Example: texts "oreBody" with end offsets 3 and 7 gives word 1 as [3, 7), "Body".
    const std::size_t begin = word == 0 ? 0 : end_of(word - 1), end = end_of(word);
    // Offsets out of order or past the texts give an empty view.
    if (begin > end || end > texts_.size()) return {};
    return std::string_view(texts_).substr(begin, end - begin);
}

// The book_id binding stays across reset, so only the page number is bound again in each pass.
std::vector<PageWords> page_words(SQLite::Database& c, std::int64_t book_id, const std::vector<std::int64_t>& page_numbers) {
    SQLite::Statement row(c, "SELECT words, texts FROM book_page_words WHERE book_id = ? AND page_number = ?");
    row.bind(1, book_id);
    std::vector<PageWords> pages;
    pages.reserve(page_numbers.size());
    for (const std::int64_t page_number : page_numbers) {
        row.reset();
        row.bind(2, page_number);
        // A page with no stored words gets a default PageWords, which keeps the answer aligned
        // with page_numbers.
        if (row.executeStep()) pages.emplace_back(row.getColumn(0).getString(), row.getColumn(1).getString());
        else pages.emplace_back();
    }
    return pages;
}

std::vector<render::OutlineEntry> book_outline(SQLite::Database& c, std::int64_t book_id) {
    auto rows = query(c, "SELECT title, page_number, level FROM book_outline WHERE book_id = ? ORDER BY position", book_id);
    std::vector<render::OutlineEntry> entries;
    while (rows.executeStep())
        entries.push_back(render::OutlineEntry{rows.getColumn(0).getString(), rows.getColumn(1).getInt(), rows.getColumn(2).getInt()});
    return entries;
}

}  // namespace quillmere::service
