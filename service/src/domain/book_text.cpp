#include "domain/book_text.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "util/search_text.hpp"

namespace quillmere::service {

namespace {

// One book's pages are one range of rowids in the search index.
constexpr std::int64_t kPagesPerBook = 1'048'576;

std::int64_t page_key(std::int64_t book_id, std::int64_t page_number) { return book_id * kPagesPerBook + page_number; }

bool still_current(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name) {
    auto row = query(c, "SELECT pdf_path FROM books WHERE id = ?", book_id);
    return row.executeStep() && !row.getColumn(0).isNull() && row.getColumn(0).getString() == pdf_name;
}

void set_status(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name, const char* status) {
    exec(c,
         "INSERT INTO book_text (book_id, pdf_path, status) VALUES (?, ?, ?) "
         "ON CONFLICT (book_id) DO UPDATE SET pdf_path = excluded.pdf_path, status = excluded.status",
         book_id, pdf_name, status);
}

void drop_text(SQLite::Database& c, std::int64_t book_id) {
    exec(c, "DELETE FROM book_page_words WHERE book_id = ?", book_id);
    exec(c, "DELETE FROM book_page_text WHERE rowid BETWEEN ? AND ?", page_key(book_id, 0), page_key(book_id, kPagesPerBook - 1));
    exec(c, "DELETE FROM book_outline WHERE book_id = ?", book_id);
}

// Four decimals place a box to a tenth of a point on a large page.
double rounded(double fraction) { return std::round(fraction * 10'000) / 10'000; }

}  // namespace

const char* text_status_name(TextStatus status) {
    switch (status) {
        case TextStatus::none: return "none";
        case TextStatus::pending: return "pending";
        case TextStatus::ready: return "ready";
        case TextStatus::failed: return "failed";
    }
    return "none";
}

TextStatus text_status(SQLite::Database& c, std::int64_t book_id, const std::optional<std::string>& pdf_name) {
    if (!pdf_name) return TextStatus::none;
    auto row = query(c, "SELECT status FROM book_text WHERE book_id = ? AND pdf_path = ?", book_id, *pdf_name);
    if (!row.executeStep()) return TextStatus::pending;
    const std::string status = row.getColumn(0).getString();
    return status == "ready" ? TextStatus::ready : status == "failed" ? TextStatus::failed : TextStatus::pending;
}

void restart_book_text(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name) {
    drop_text(c, book_id);
    set_status(c, book_id, pdf_name, "pending");
}

bool store_page_text(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name,
                     const std::vector<render::PageText>& pages) {
    if (!still_current(c, book_id, pdf_name)) return false;
    for (const render::PageText& page : pages) {
        if (page.page_number < 1 || page.page_number >= kPagesPerBook) continue;
        nlohmann::json words = nlohmann::json::array();
        std::string search_text;
        for (const render::Word& word : page.words) {
            const render::Box& box = word.box;
            words.push_back({word.text, rounded(box.x), rounded(box.y), rounded(box.width), rounded(box.height)});
            for (const std::string& token : search_tokens(word.text)) search_text += token + ' ';
        }
        exec(c, "INSERT OR REPLACE INTO book_page_words (book_id, page_number, words) VALUES (?, ?, ?)", book_id,
             page.page_number, words.dump());
        const std::int64_t key = page_key(book_id, page.page_number);
        exec(c, "DELETE FROM book_page_text WHERE rowid = ?", key);
        exec(c, "INSERT INTO book_page_text (rowid, text) VALUES (?, ?)", key, search_text);
    }
    return true;
}

bool finish_book_text(SQLite::Database& c, std::int64_t book_id, const std::string& pdf_name,
                      const std::vector<render::OutlineEntry>& outline) {
    if (!still_current(c, book_id, pdf_name)) return false;
    exec(c, "DELETE FROM book_outline WHERE book_id = ?", book_id);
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

std::vector<std::int64_t> books_awaiting_text(SQLite::Database& c) {
    auto rows = query(c,
                      "SELECT b.id FROM books b LEFT JOIN book_text t ON t.book_id = b.id WHERE b.pdf_path IS NOT NULL "
                      "AND (t.book_id IS NULL OR t.pdf_path != b.pdf_path OR t.status = 'pending') ORDER BY b.id");
    std::vector<std::int64_t> ids;
    while (rows.executeStep()) ids.push_back(rows.getColumn(0).getInt64());
    return ids;
}

MatchingPages matching_pages(SQLite::Database& c, std::int64_t book_id, const std::string& expression,
                             std::int64_t last_page, std::int64_t limit) {
    MatchingPages found;
    if (last_page < 1) return found;
    const std::int64_t first = page_key(book_id, 1), last = page_key(book_id, std::min(last_page, kPagesPerBook - 1));
    const std::string where = " FROM book_page_text WHERE book_page_text MATCH ?1 AND rowid BETWEEN ?2 AND ?3";
    found.total = scalar(c, "SELECT COUNT(*)" + where, expression, first, last).value_or(0);
    auto rows = query(c, "SELECT rowid" + where + " ORDER BY rowid LIMIT ?4", expression, first, last, limit);
    while (rows.executeStep()) found.first_pages.push_back(rows.getColumn(0).getInt64() - page_key(book_id, 0));
    return found;
}

std::vector<render::Word> page_words(SQLite::Database& c, std::int64_t book_id, std::int64_t page_number) {
    auto row = query(c, "SELECT words FROM book_page_words WHERE book_id = ? AND page_number = ?", book_id, page_number);
    std::vector<render::Word> words;
    if (!row.executeStep()) return words;
    for (const auto& word : nlohmann::json::parse(row.getColumn(0).getString())) {
        words.push_back(render::Word{word[0].get<std::string>(),
                                     render::Box{word[1].get<double>(), word[2].get<double>(), word[3].get<double>(),
                                                 word[4].get<double>()}});
    }
    return words;
}

std::vector<render::OutlineEntry> book_outline(SQLite::Database& c, std::int64_t book_id) {
    auto rows = query(c, "SELECT title, page_number, level FROM book_outline WHERE book_id = ? ORDER BY position", book_id);
    std::vector<render::OutlineEntry> entries;
    while (rows.executeStep())
        entries.push_back(render::OutlineEntry{rows.getColumn(0).getString(), rows.getColumn(1).getInt(), rows.getColumn(2).getInt()});
    return entries;
}

}  // namespace quillmere::service
