/*
 * Reads and writes each user's highlights, bookmarks and reading position, all stored and filtered
 * by the user's id. Writes that name a book first pass through readable_book, which decides
 * whether the user may annotate it. They then pass through check_page, which bounds the page
 * against the book's page count, inside the same write as the insert. Listing calls take only ids
 * and return the caller's own rows without rechecking access. Highlights serve as both text notes
 * and pen strokes, told apart by JSON in their text column, which my_notes reads with SQLite's
 * json functions.
 */
#include "domain/reader.hpp"

#include "domain/catalogue.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"
#include "util/time.hpp"

namespace quillmere::service {

namespace {

nlohmann::json highlight_from_row(SQLite::Statement& row) {
    // The x, y, w and h percentages may be NULL, which becomes JSON null rather than 0.
    auto percent = [&](int column) { return row.getColumn(column).isNull() ? nlohmann::json(nullptr) : nlohmann::json(row.getColumn(column).getInt64()); };
    return {{"id", id_text(row.getColumn(0).getInt64())}, {"book_id", id_text(row.getColumn(1).getInt64())},
            {"page_number", row.getColumn(2).getInt64()},   {"text", row.getColumn(3).getString()},
            {"color", row.getColumn(4).getString()},         {"x_percent", percent(5)},
            {"y_percent", percent(6)},                       {"w_percent", percent(7)},
            {"h_percent", percent(8)},                       {"created_at", iso8601(row.getColumn(9).getInt64())}};
}

// The column order must match the getColumn indexes in highlight_from_row.
const char* const kHighlightColumns = "id, book_id, page_number, text, color, x_percent, y_percent, w_percent, h_percent, created_at";

void check_page(const ReadableBook& book, std::int64_t page) {
    // A page count of 0 leaves only the lower bound. With 120 pages, pages 0 and 121 are refused;
    // with 0 pages, any page from 1 up passes.
    if (page < 1 || (book.page_count > 0 && page > book.page_count)) throw invalid("'page_number' is outside the book");
}

}  // namespace

ReadableBook readable_book(SQLite::Database& c, const User& user, std::int64_t book_id) {
    auto row = query(c, "SELECT page_count, published, preview_pages FROM books WHERE id = ?", book_id);
    if (!row.executeStep()) throw not_found("Book not found");
    const bool published = row.getColumn(1).getInt() != 0;
    const bool owner = owns_book(c, user.id, book_id);
    // Published books can be annotated in their preview too; unpublished ones only by owners and admins.
    if (!user.is_admin() && !owner && (!published || row.getColumn(2).getInt64() <= 0)) throw not_found("Book not found");
    return {book_id, row.getColumn(0).getInt64()};
}

nlohmann::json list_highlights(App& app, std::int64_t user_id, std::int64_t book_id) {
    return app.db().read([&](SQLite::Database& c) {
        nlohmann::json list = nlohmann::json::array();
        // Within a page, rows follow id order.
        auto rows = query(c, std::string("SELECT ") + kHighlightColumns + " FROM highlights WHERE user_id = ? AND book_id = ? ORDER BY page_number, id",
                          user_id, book_id);
        while (rows.executeStep()) list.push_back(highlight_from_row(rows));
        return list;
    });
}

nlohmann::json add_highlight(App& app, const User& user, const NewHighlight& h) {
    return app.db().write([&](SQLite::Database& c) {
        // The access and page checks run in the same write as the insert, so a refusal throws
        // before anything is stored.
        check_page(readable_book(c, user, h.book_id), h.page_number);
        exec(c, "INSERT INTO highlights (user_id, book_id, page_number, text, color, x_percent, y_percent, w_percent, h_percent, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             user.id, h.book_id, h.page_number, h.text, h.color, h.x_percent, h.y_percent, h.w_percent, h.h_percent, app.now());
        // Reading the row back by getLastInsertRowid returns it as stored, with its new id and
        // created_at.
        auto row = query(c, std::string("SELECT ") + kHighlightColumns + " FROM highlights WHERE id = ?", c.getLastInsertRowid());
        row.executeStep();
        return highlight_from_row(row);
    });
}

void delete_highlight(App& app, std::int64_t user_id, std::int64_t id) {
    // The user id in the WHERE clause means another user's highlight is reported as not found,
    // just like a missing one.
    const int removed = app.db().write([&](SQLite::Database& c) { return exec(c, "DELETE FROM highlights WHERE id = ? AND user_id = ?", id, user_id); });
    if (removed == 0) throw not_found("Highlight not found");
}

nlohmann::json my_notes(App& app, std::int64_t user_id, const std::optional<std::string>& search) {
    // Rows whose text is not valid JSON appear in neither branch. ORDER BY 9 DESC, 2 DESC sorts
    // the whole union by created_at and then by id. The kMaxNotesListed limit covers notes and
    // marked pages together.
    return app.db().read([&](SQLite::Database& c) {
        // Strokes and notes keep their kind in the record's JSON text.
        auto rows = query(c,
                          "SELECT 'note', h.id, h.book_id, b.title, b.cover_path, h.page_number, json_extract(h.text, '$.body'), "
                          "h.color, h.created_at FROM highlights h JOIN books b ON b.id = h.book_id "
                          "WHERE h.user_id = ?1 AND json_valid(h.text) AND json_extract(h.text, '$.type') = 'text' "
                          "AND (?2 IS NULL OR json_extract(h.text, '$.body') LIKE ?2 ESCAPE '\\') "
                          "UNION ALL "
                          // The newest stroke of each marked page stands for the page (its colour and time).
                          "SELECT 'highlight', h.id, h.book_id, b.title, b.cover_path, h.page_number, NULL, h.color, "
                          "MAX(h.created_at) FROM highlights h JOIN books b ON b.id = h.book_id "
                          "WHERE ?2 IS NULL AND h.user_id = ?1 AND json_valid(h.text) AND json_extract(h.text, '$.type') = 'pen' "
                          "AND json_extract(h.text, '$.brush') = 'highlighter' GROUP BY h.book_id, h.page_number "
                          "ORDER BY 9 DESC, 2 DESC LIMIT ?3",
                          user_id, search ? std::optional(like_pattern(*search)) : std::nullopt, kMaxNotesListed);
        // text is null for marked-page entries, because the second branch selects NULL in that
        // column.
        nlohmann::json notes = nlohmann::json::array();
        while (rows.executeStep())
            notes.push_back({{"kind", rows.getColumn(0).getString()},
                             {"id", id_text(rows.getColumn(1).getInt64())},
                             {"book_id", id_text(rows.getColumn(2).getInt64())},
                             {"book_title", rows.getColumn(3).getString()},
                             {"cover_image_url", media_url(optional_text(rows.getColumn(4)), "covers")},
                             {"page_number", rows.getColumn(5).getInt64()},
                             {"text", rows.getColumn(6).isNull() ? nlohmann::json(nullptr) : nlohmann::json(rows.getColumn(6).getString())},
                             {"color", rows.getColumn(7).getString()},
                             {"created_at", iso8601(rows.getColumn(8).getInt64())}});
        return nlohmann::json{{"notes", notes}};
    });
}

namespace {

nlohmann::json bookmark_from_row(SQLite::Statement& row, bool with_book) {
    nlohmann::json bookmark{{"id", id_text(row.getColumn(0).getInt64())},
                            {"book_id", id_text(row.getColumn(1).getInt64())},
                            {"page_number", row.getColumn(2).getInt64()},
                            {"created_at", iso8601(row.getColumn(3).getInt64())}};
    if (with_book) {
        // Columns 4 and 5 exist only in the all_bookmarks query, so with_book must be false for
        // the other queries.
        bookmark["book_title"] = row.getColumn(4).getString();
        bookmark["cover_image_url"] = media_url(optional_text(row.getColumn(5)), "covers");
    }
    return bookmark;
}

}  // namespace

nlohmann::json list_bookmarks(App& app, std::int64_t user_id, std::int64_t book_id) {
    return app.db().read([&](SQLite::Database& c) {
        nlohmann::json list = nlohmann::json::array();
        auto rows = query(c, "SELECT id, book_id, page_number, created_at FROM bookmarks WHERE user_id = ? AND book_id = ? ORDER BY page_number", user_id, book_id);
        while (rows.executeStep()) list.push_back(bookmark_from_row(rows, false));
        return list;
    });
}

nlohmann::json all_bookmarks(App& app, std::int64_t user_id, const std::optional<std::string>& search) {
    return app.db().read([&](SQLite::Database& c) {
        nlohmann::json list = nlohmann::json::array();
        // A search matches the book title by LIKE, or the page number as exact text. For example,
        // "12" lists every bookmark on page 12 plus those in books whose title contains 12. ?3 is
        // the raw search string and is unused when ?2 is NULL.
        auto rows = query(c,
                          "SELECT bm.id, bm.book_id, bm.page_number, bm.created_at, b.title, b.cover_path FROM bookmarks bm "
                          "JOIN books b ON b.id = bm.book_id WHERE bm.user_id = ?1 AND (?2 IS NULL OR b.title LIKE ?2 ESCAPE '\\' "
                          "OR CAST(bm.page_number AS TEXT) = ?3) ORDER BY bm.created_at DESC, bm.id DESC",
                          user_id, search ? std::optional(like_pattern(*search)) : std::nullopt, search);
        while (rows.executeStep()) list.push_back(bookmark_from_row(rows, true));
        return list;
    });
}

nlohmann::json add_bookmark(App& app, const User& user, std::int64_t book_id, std::int64_t page) {
    return app.db().write([&](SQLite::Database& c) {
        check_page(readable_book(c, user, book_id), page);
        // Bookmarking a bookmarked page answers the existing bookmark.
        exec(c, "INSERT OR IGNORE INTO bookmarks (user_id, book_id, page_number, created_at) VALUES (?, ?, ?, ?)", user.id, book_id, page, app.now());
        // The read-back goes by user, book and page rather than by the last rowid, since an
        // ignored insert leaves no new rowid.
        auto row = query(c, "SELECT id, book_id, page_number, created_at FROM bookmarks WHERE user_id = ? AND book_id = ? AND page_number = ?", user.id, book_id, page);
        row.executeStep();
        return bookmark_from_row(row, false);
    });
}

void delete_bookmark(App& app, std::int64_t user_id, std::int64_t id) {
    // As with highlights, the user id in the WHERE clause makes another user's bookmark a 404.
    const int removed = app.db().write([&](SQLite::Database& c) { return exec(c, "DELETE FROM bookmarks WHERE id = ? AND user_id = ?", id, user_id); });
    if (removed == 0) throw not_found("Bookmark not found");
}

nlohmann::json get_progress(App& app, std::int64_t user_id, std::int64_t book_id) {
    return app.db().read([&](SQLite::Database& c) {
        auto row = query(c, "SELECT page_number, updated_at FROM reading_progress WHERE user_id = ? AND book_id = ?", user_id, book_id);
        // A missing saved position is not an error: the answer keeps the book id with a null page
        // and time, and the book itself is not looked up.
        if (!row.executeStep()) return nlohmann::json{{"book_id", id_text(book_id)}, {"page_number", nullptr}, {"updated_at", nullptr}};
        return nlohmann::json{{"book_id", id_text(book_id)}, {"page_number", row.getColumn(0).getInt64()}, {"updated_at", iso8601(row.getColumn(1).getInt64())}};
    });
}

nlohmann::json save_progress(App& app, const User& user, std::int64_t book_id, std::int64_t page) {
    app.db().write([&](SQLite::Database& c) {
        check_page(readable_book(c, user, book_id), page);
        // The upsert keeps one position per user and book; a later save overwrites the page and
        // the time.
        exec(c, "INSERT INTO reading_progress (user_id, book_id, page_number, updated_at) VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT (user_id, book_id) DO UPDATE SET page_number = ?3, updated_at = ?4",
             user.id, book_id, page, app.now());
    });
    // The reply echoes the page without reading the row back, so it carries no updated_at.
    return {{"book_id", id_text(book_id)}, {"page_number", page}};
}

}  // namespace quillmere::service
