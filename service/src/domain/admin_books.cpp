/*
 * Creates, changes, lists and deletes books for administrators. create_book and update_book run
 * apply_fields and then read the admin record inside one database write, so the answer reflects
 * every field just set. Reads use kAdminViewer, so unpublished books appear too. delete_book reads
 * the PDF and cover names and deletes the row in the write, then removes the files and the cached
 * page images once that write has returned.
 */
#include "domain/admin_books.hpp"

#include <algorithm>

#include "domain/book_media.hpp"
#include "domain/catalogue.hpp"
#include "util/errors.hpp"
#include "files/book_files.hpp"
#include "util/text.hpp"

namespace quillmere::service {

namespace {

// The one viewer passed to every catalogue read in this file, so single records and the list are
// built the same way.
const Viewer kAdminViewer{std::nullopt, true};

// Issues one UPDATE per field present in `changes` and leaves absent fields untouched. Checks run
// in field order, so a rejected later field throws after earlier UPDATEs were issued in the same
// write. Tags and credits are replaced as a whole, not merged.
void apply_fields(SQLite::Database& c, std::int64_t id, const BookChanges& changes) {
    auto set = [&](const char* column, const auto& value) {
        // The column name is concatenated into the SQL, but every caller passes a literal from
        // this function; values are bound.
        exec(c, std::string("UPDATE books SET ") + column + " = ? WHERE id = ?", value, id);
    };
    if (changes.title) {
        // A present but empty title is refused here; a missing one only matters in create_book.
        if (changes.title->empty()) throw invalid("'title' is required");
        set("title", *changes.title);
    }
    if (changes.price) set("price", *changes.price);
    if (changes.preview_pages) set("preview_pages", *changes.preview_pages);
    // The nullable text columns share one loop; each entry points at the field's Change.
    const std::pair<const char*, const Change<std::optional<std::string>>*> texts[] = {
        {"language", &changes.language}, {"format", &changes.format}, {"publication_date", &changes.publication_date},
        {"edition", &changes.edition},   {"description", &changes.description}};
    // `*value` asks whether the field was sent; `**value` is the inner optional, and its nullopt
    // writes NULL.
    for (const auto& [column, value] : texts)
        if (*value) set(column, **value);
    if (changes.published) set("published", *changes.published);
    if (changes.featured) set("featured", *changes.featured);
    if (changes.sale_mode) {
        const std::string& mode = *changes.sale_mode;
        if (mode != "individual" && mode != "package_only" && mode != "both") throw invalid("'sale_mode' must be individual, package_only or both");
        set("sale_mode", mode);
    }
    if (changes.physical_url) {
        const auto& url = *changes.physical_url;
        // Only web addresses: this link is opened outside the app.
        if (url && url->rfind("https://", 0) != 0 && url->rfind("http://", 0) != 0) throw invalid("'physical_url' must be an http(s) address");
        set("physical_url", url);
    }
    if (changes.category_id) {
        const auto& category = *changes.category_id;
        // A null category clears it; a non-null one must exist in categories.
        if (category && !scalar(c, "SELECT 1 FROM categories WHERE id = ?", *category)) throw invalid("Unknown book group");
        set("category_id", category);
    }
    if (changes.tag_ids) {
        // Old tags are deleted first, so an empty list leaves the book with none.
        exec(c, "DELETE FROM book_tags WHERE book_id = ?", id);
        for (const std::int64_t tag : *changes.tag_ids) {
            if (!scalar(c, "SELECT 1 FROM tags WHERE id = ?", tag)) throw invalid("Unknown tag " + id_text(tag));
            exec(c, "INSERT OR IGNORE INTO book_tags (book_id, tag_id) VALUES (?, ?)", id, tag);
        }
    }
    if (changes.credits) {
        // As with tags, the sent credits replace all stored ones.
        exec(c, "DELETE FROM book_credits WHERE book_id = ?", id);
        const auto& roles = credit_roles();
        // One counter across all roles gives a single order. std::map visits roles in key order,
        // so {"author": ["A", "B"], "editor": ["C"]} stores A at 0, B at 1 and C at 2.
        int position = 0;
        for (const auto& [role, names] : *changes.credits) {
            if (std::find(roles.begin(), roles.end(), role) == roles.end()) throw invalid("Unknown credit role '" + role + "'");
            for (const std::string& name : names)
                exec(c, "INSERT OR IGNORE INTO book_credits (book_id, role, person_id, position) VALUES (?, ?, ?, ?)", id, role,
                     person_named(c, name), position++);
        }
    }
}

// Called only after the row was created or confirmed in the same write, so the optional is
// dereferenced directly.
nlohmann::json admin_record(SQLite::Database& c, std::int64_t id) { return *book_record_by_id(c, id, kAdminViewer, true); }

}  // namespace

std::int64_t person_named(SQLite::Database& c, const std::string& name) {
    // The name match ignores case, so "jane doe" reuses an existing "Jane Doe".
    if (auto id = scalar(c, "SELECT id FROM people WHERE name = ? COLLATE NOCASE", name)) return *id;
    exec(c, "INSERT INTO people (name) VALUES (?)", name);
    return c.getLastInsertRowid();
}

nlohmann::json create_book(App& app, const BookChanges& changes) {
    // Checked before any write; an empty title is refused later, in apply_fields.
    if (!changes.title) throw invalid("'title' is required");
    return app.db().write([&](SQLite::Database& c) {
        // The row starts with an empty title; apply_fields then sets the one sent.
        exec(c, "INSERT INTO books (title, created_at) VALUES ('', ?)", app.now());
        const std::int64_t id = c.getLastInsertRowid();
        apply_fields(c, id, changes);
        return admin_record(c, id);
    });
}

nlohmann::json update_book(App& app, std::int64_t id, const BookChanges& changes) {
    return app.db().write([&](SQLite::Database& c) {
        // Answers 404 before any field is written.
        if (!scalar(c, "SELECT 1 FROM books WHERE id = ?", id)) throw not_found("Book not found");
        apply_fields(c, id, changes);
        return admin_record(c, id);
    });
}

void delete_book(App& app, std::int64_t id) {
    struct Files {
        std::optional<std::string> pdf, cover;
    };
    // The write answers the file names so the files are removed only after the row is gone.
    const Files files = app.db().write([&](SQLite::Database& c) {
        auto row = query(c, "SELECT pdf_path, cover_path FROM books WHERE id = ?", id);
        if (!row.executeStep()) throw not_found("Book not found");
        Files found{optional_text(row.getColumn(0)), optional_text(row.getColumn(1))};
        exec(c, "DELETE FROM books WHERE id = ?", id);
        return found;
    });
    remove_book_files(app, files.pdf, files.cover);
    // Rendered pages are keyed by page_cache_key, so the book's cached images go with it.
    app.pages().forget_book(page_cache_key(id));
}

nlohmann::json admin_book(App& app, std::int64_t id) {
    auto book = app.db().read([&](SQLite::Database& c) { return book_record_by_id(c, id, kAdminViewer, true); });
    if (!book) throw not_found("Book not found");
    return *book;
}

nlohmann::json admin_books(App& app, const std::optional<std::string>& search) {
    BookQuery q;
    q.include_unpublished = true;
    q.search = search;
    // Caps the administrator list at 10,000 books.
    q.limit = 10'000;
    return app.db().read([&](SQLite::Database& c) { return list_books(c, q, kAdminViewer); });
}

}  // namespace quillmere::service
