/*
 * Builds the catalogue's JSON records from the books table. Every book query selects kBookColumns
 * through kBookFrom, so book_from_row can read any result by column position and then run its own
 * queries for tags, credits and, for a signed-in viewer, ownership. list_books assembles its
 * filters from the query and reads one page plus a total count, while find_book, library_books and
 * person_with_books pass their own filters to the same row reader. The App overloads at the end
 * run these reads through app.db().read and turn a missing result into a not-found error.
 */
#include "domain/catalogue.hpp"

#include "domain/book_text.hpp"
#include "util/errors.hpp"
#include "domain/users.hpp"
#include "files/covers.hpp"
#include "util/text.hpp"
#include "util/time.hpp"

namespace quillmere::service {

namespace {

// book_from_row reads these by index (0 id, 10 category_id, 11 category name, 17 pdf_path, 18
// cover_path, 19 created_at), so any reordering here must be matched there.
const char* const kBookColumns =
    "b.id, b.title, b.description, b.price, b.page_count, b.preview_pages, b.language, b.format, b.edition, "
    "b.publication_date, b.category_id, c.name, b.published, b.featured, b.sale_mode, b.physical_url, b.rating, "
    "b.pdf_path, b.cover_path, b.created_at";
// The LEFT JOIN keeps books without a category: c.id and c.name come back null, and category_of
// then gives null.
const char* const kBookFrom = " FROM books b LEFT JOIN categories c ON c.id = b.category_id ";

// SQL NULL becomes JSON null rather than an empty string.
nlohmann::json text_or_null(const SQLite::Column& column) {
    return column.isNull() ? nlohmann::json(nullptr) : nlohmann::json(column.getString());
}

// Each row costs two more queries (tags, credits), a third for ownership when the viewer is signed
// in, and a text-status lookup when admin_fields is set.
nlohmann::json book_from_row(SQLite::Database& c, SQLite::Statement& row, const Viewer& viewer, bool admin_fields) {
    const std::int64_t id = row.getColumn(0).getInt64();
    nlohmann::json book{{"id", id_text(id)},
                        {"title", row.getColumn(1).getString()},
                        {"description", text_or_null(row.getColumn(2))},
                        {"price", row.getColumn(3).getInt64()},
                        {"page_count", row.getColumn(4).getInt64()},
                        {"preview_pages", row.getColumn(5).getInt64()},
                        {"language", text_or_null(row.getColumn(6))},
                        {"format", text_or_null(row.getColumn(7))},
                        {"edition", text_or_null(row.getColumn(8))},
                        {"publication_date", text_or_null(row.getColumn(9))},
                        {"published", row.getColumn(12).getInt() != 0},
                        {"featured", row.getColumn(13).getInt() != 0},
                        {"sale_mode", row.getColumn(14).getString()},
                        {"physical_url", text_or_null(row.getColumn(15))},
                        {"rating", row.getColumn(16).isNull() ? nlohmann::json(nullptr) : nlohmann::json(row.getColumn(16).getDouble())},
                        {"created_at", iso8601(row.getColumn(19).getInt64())}};
    book["category"] = category_of(row.getColumn(10), row.getColumn(11));
    put_cover_urls(book, optional_text(row.getColumn(18)));
    if (admin_fields) {
        const auto pdf = optional_text(row.getColumn(17));
        // The stored PDF name is shown under a "books/" prefix, but text_status gets the bare
        // name.
        book["pdf_path"] = pdf ? nlohmann::json("books/" + *pdf) : nlohmann::json(nullptr);
        book["text_status"] = text_status_name(text_status(c, id, pdf));
    }

    nlohmann::json tags = nlohmann::json::array();
    // Tags come ordered by sort_order, with name breaking ties.
    auto tag_rows = query(c, "SELECT t.id, t.name FROM book_tags bt JOIN tags t ON t.id = bt.tag_id WHERE bt.book_id = ? ORDER BY t.sort_order, t.name", id);
    while (tag_rows.executeStep()) tags.push_back({{"id", id_text(tag_rows.getColumn(0).getInt64())}, {"name", tag_rows.getColumn(1).getString()}});
    book["tags"] = tags;

    nlohmann::json credits = nlohmann::json::object();
    nlohmann::json authors = nlohmann::json::array();
    // Credits arrive in position order; credits[role] starts as null and becomes an array on its
    // first push_back, so roles without people are absent. Only the names of the "authors" role
    // are copied into the flat authors list.
    auto credit_rows = query(c, "SELECT bc.role, p.id, p.name FROM book_credits bc JOIN people p ON p.id = bc.person_id WHERE bc.book_id = ? ORDER BY bc.position", id);
    while (credit_rows.executeStep()) {
        const std::string role = credit_rows.getColumn(0).getString();
        const nlohmann::json person{{"id", id_text(credit_rows.getColumn(1).getInt64())}, {"name", credit_rows.getColumn(2).getString()}};
        credits[role].push_back(person);
        if (role == "authors") authors.push_back(person["name"]);
    }
    book["credits"] = credits;
    book["authors"] = authors;
    // "owned" is absent, not false, for an anonymous viewer.
    if (viewer.user_id) book["owned"] = owns_book(c, *viewer.user_id, id);
    return book;
}

}  // namespace

const std::vector<std::string>& credit_roles() {
    static const std::vector<std::string> roles{
        "under_supervision", "with_intro_supervision", "authors", "translation_supervisor", "translators", "authors_supervisor",
        "compilers", "compilation_authorship", "by_effort", "collaboration", "editor", "scientific_editor"};
    return roles;
}

// The pattern matches anywhere, e.g. "50%_off" becomes "%50\%\_off%"; the SQL must say ESCAPE '\'
// or the backslashes match literally.
std::string like_pattern(const std::string& text) {
    std::string pattern = "%";
    for (char ch : text) {
        if (ch == '%' || ch == '_' || ch == '\\') pattern += '\\';
        pattern += ch;
    }
    return pattern + "%";
}

// Any purchases row counts, including the amount-0 rows that a package delivers.
bool owns_book(SQLite::Database& c, std::int64_t user_id, std::int64_t book_id) {
    return scalar(c, "SELECT 1 FROM purchases WHERE user_id = ? AND book_id = ?", user_id, book_id).has_value();
}

// Parameters are numbered: ?1 search pattern, ?2 category, ?3 limit, ?4 offset. Both statements
// bind the first two in that order, so the same WHERE serves the count and the page.
nlohmann::json list_books(SQLite::Database& c, const BookQuery& q, const Viewer& viewer) {
    // "1 = 1" lets every filter be appended with a leading AND.
    std::string where = " WHERE 1 = 1";
    if (!q.include_unpublished) where += " AND b.published = 1";
    if (q.featured_only) where += " AND b.featured = 1";
    if (q.category_id) where += " AND b.category_id = ?2";
    if (q.search)
        where += " AND (b.title LIKE ?1 ESCAPE '\\' OR b.description LIKE ?1 ESCAPE '\\' OR EXISTS (SELECT 1 FROM "
                 "book_credits bc JOIN people p ON p.id = bc.person_id WHERE bc.book_id = b.id AND p.name LIKE ?1 ESCAPE '\\'))";
    const std::optional<std::string> pattern = q.search ? std::optional(like_pattern(*q.search)) : std::nullopt;
    auto total = query(c, std::string("SELECT COUNT(*)") + kBookFrom + where, pattern, q.category_id);
    // COUNT(*) always yields exactly one row, so a single step is enough before reading it later.
    total.executeStep();
    // Featured books come first, then the newest; id DESC breaks ties so that paging with OFFSET
    // stays stable.
    auto rows = query(c, std::string("SELECT ") + kBookColumns + kBookFrom + where +
                             " ORDER BY b.featured DESC, b.created_at DESC, b.id DESC LIMIT ?3 OFFSET ?4",
                      pattern, q.category_id, q.limit, q.offset);
    nlohmann::json books = nlohmann::json::array();
    while (rows.executeStep()) books.push_back(book_from_row(c, rows, viewer, viewer.admin));
    // The total ignores limit and offset: it counts every match.
    return {{"books", books}, {"total", total.getColumn(0).getInt64()}};
}

std::optional<nlohmann::json> book_record_by_id(SQLite::Database& c, std::int64_t id, const Viewer& viewer, bool admin_fields) {
    auto row = query(c, std::string("SELECT ") + kBookColumns + kBookFrom + " WHERE b.id = ?", id);
    if (!row.executeStep()) return std::nullopt;
    return book_from_row(c, row, viewer, admin_fields);
}

std::optional<nlohmann::json> find_book(SQLite::Database& c, std::int64_t id, const Viewer& viewer) {
    auto book = book_record_by_id(c, id, viewer, viewer.admin);
    if (!book) return std::nullopt;
    // Unpublished books reach only admins and owners; everyone else gets nullopt, exactly as for a
    // missing id.
    if (!(*book)["published"].get<bool>() && !viewer.admin && !(viewer.user_id && owns_book(c, *viewer.user_id, id)))
        return std::nullopt;
    return book;
}

nlohmann::json library_books(SQLite::Database& c, std::int64_t user_id, const std::optional<std::string>& search) {
    // Joining purchases on the user keeps only owned books; ?1 is the user and ?2 the optional
    // title pattern.
    std::string sql = std::string("SELECT ") + kBookColumns + kBookFrom +
                      " JOIN purchases pu ON pu.book_id = b.id AND pu.user_id = ?1";
    // Search here looks at the title only, unlike list_books.
    if (search) sql += " WHERE b.title LIKE ?2 ESCAPE '\\'";
    sql += " ORDER BY pu.created_at DESC, pu.id DESC";
    auto rows = query(c, sql, user_id, search ? std::optional(like_pattern(*search)) : std::nullopt);
    nlohmann::json books = nlohmann::json::array();
    while (rows.executeStep()) books.push_back(book_from_row(c, rows, Viewer{user_id, false}, false));
    return books;
}

std::optional<nlohmann::json> person_with_books(SQLite::Database& c, std::int64_t person_id, const Viewer& viewer) {
    auto person = query(c, "SELECT name FROM people WHERE id = ?", person_id);
    // Nullopt only when the person is missing; a person without published books gets an empty
    // list.
    if (!person.executeStep()) return std::nullopt;
    nlohmann::json books = nlohmann::json::array();
    auto rows = query(c, std::string("SELECT ") + kBookColumns + kBookFrom +
                             " WHERE b.published = 1 AND b.id IN (SELECT book_id FROM book_credits WHERE person_id = ?) "
                             "ORDER BY b.created_at DESC, b.id DESC",
                      person_id);
    while (rows.executeStep()) {
        nlohmann::json book = book_from_row(c, rows, viewer, false);
        nlohmann::json roles = nlohmann::json::array();
        // A person can hold several roles on one book, and each one is listed.
        auto role_rows = query(c, "SELECT role FROM book_credits WHERE book_id = ? AND person_id = ?", rows.getColumn(0).getInt64(), person_id);
        while (role_rows.executeStep()) roles.push_back(role_rows.getColumn(0).getString());
        book["roles"] = roles;
        books.push_back(book);
    }
    return nlohmann::json{{"id", id_text(person_id)}, {"name", person.getColumn(0).getString()}, {"books", books}};
}

void put_cover_urls(nlohmann::json& record, const std::optional<std::string>& cover) {
    auto url = [&](CoverSize size) {
        // Without a stored cover, media_url gets nullopt for all three sizes.
        return media_url(cover ? std::optional(cover_file_name(*cover, size)) : std::nullopt, "covers");
    };
    record["cover_image_url"] = url(CoverSize::full);
    record["cover_image_md"] = url(CoverSize::medium);
    record["cover_image_sm"] = url(CoverSize::small);
}

nlohmann::json category_of(const SQLite::Column& id, const SQLite::Column& name) {
    if (id.isNull()) return nullptr;
    return {{"id", id_text(id.getInt64())}, {"name", name.getString()}};
}

nlohmann::json list_categories(SQLite::Database& c) {
    nlohmann::json list = nlohmann::json::array();
    SQLite::Statement statement(c, "SELECT id, name, sort_order FROM categories ORDER BY sort_order, name, id");
    while (statement.executeStep())
        list.push_back({{"id", id_text(statement.getColumn(0).getInt64())},
                        {"name", statement.getColumn(1).getString()},
                        {"sort_order", statement.getColumn(2).getInt64()}});
    return list;
}

std::string authors_text(SQLite::Database& c, std::int64_t book_id) {
    std::string text;
    auto rows = query(c, "SELECT p.name FROM book_credits bc JOIN people p ON p.id = bc.person_id WHERE bc.book_id = ? AND bc.role = 'authors' ORDER BY bc.position", book_id);
    while (rows.executeStep()) {
        // The separator goes between names only; a book without authors gives an empty string.
        if (!text.empty()) text += "، ";
        text += rows.getColumn(0).getString();
    }
    return text;
}

nlohmann::json list_books(App& app, const BookQuery& query, const Viewer& viewer) {
    return app.db().read([&](SQLite::Database& c) { return list_books(c, query, viewer); });
}

nlohmann::json book_for(App& app, std::int64_t id, const Viewer& viewer) {
    auto book = app.db().read([&](SQLite::Database& c) { return find_book(c, id, viewer); });
    // Missing and hidden books both surface as not found.
    if (!book) throw not_found("Book not found");
    return *book;
}

nlohmann::json library_books(App& app, std::int64_t user_id, const std::optional<std::string>& search) {
    return app.db().read([&](SQLite::Database& c) { return library_books(c, user_id, search); });
}

nlohmann::json list_categories(App& app) {
    return app.db().read([](SQLite::Database& c) { return list_categories(c); });
}

nlohmann::json person_for(App& app, std::int64_t person_id, const Viewer& viewer) {
    auto person = app.db().read([&](SQLite::Database& c) { return person_with_books(c, person_id, viewer); });
    // Only a missing person gives not found.
    if (!person) throw not_found("Person not found");
    return *person;
}

}  // namespace quillmere::service
