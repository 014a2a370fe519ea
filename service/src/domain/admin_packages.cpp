/*
 * Creates, changes, lists and deletes packages for administrators in the same way as books.
 * create_package and update_package run apply_fields and read the record back inside one database
 * write. Reads use kAdminViewer, so unpublished packages are shown. delete_package takes the cover
 * name while deleting the row and removes the cover files after the write returns; packages have
 * no PDF.
 */
#include "domain/admin_packages.hpp"

#include "domain/book_media.hpp"
#include "util/errors.hpp"
#include "domain/packages.hpp"
#include "util/text.hpp"

namespace quillmere::service {

namespace {

const Viewer kAdminViewer{std::nullopt, true};

// One UPDATE per field present in `changes`; absent fields stay. A present description that holds
// nullopt writes NULL.
void apply_fields(SQLite::Database& c, std::int64_t id, const PackageChanges& changes) {
    auto set = [&](const char* column, const auto& value) {
        // Column names come only from literals in this function; values are bound.
        exec(c, std::string("UPDATE packages SET ") + column + " = ? WHERE id = ?", value, id);
    };
    if (changes.title) {
        if (changes.title->empty()) throw invalid("'title' is required");
        set("title", *changes.title);
    }
    if (changes.description) set("description", *changes.description);
    if (changes.price) set("price", *changes.price);
    if (changes.published) set("published", *changes.published);
    if (changes.featured) set("featured", *changes.featured);
    if (changes.category_id) {
        const auto& category = *changes.category_id;
        // A null category clears it; any other id must exist in categories.
        if (category && !scalar(c, "SELECT 1 FROM categories WHERE id = ?", *category)) throw invalid("Unknown book group");
        set("category_id", category);
    }
    if (changes.book_ids) {
        // The sent list replaces the stored books, so an empty list empties the package.
        exec(c, "DELETE FROM package_books WHERE package_id = ?", id);
        // Positions follow the list order: [5, 7] stores book 5 at 0 and book 7 at 1.
        int position = 0;
        for (const std::int64_t book : *changes.book_ids) {
            // Each book must exist; the first unknown id stops the loop with 422.
            if (!scalar(c, "SELECT 1 FROM books WHERE id = ?", book)) throw invalid("Unknown book " + id_text(book));
            exec(c, "INSERT OR IGNORE INTO package_books (package_id, book_id, position) VALUES (?, ?, ?)", id, book, position++);
        }
    }
}

// Used only after the row was created or found in the same write, so the optional is dereferenced
// directly.
nlohmann::json record(SQLite::Database& c, std::int64_t id) { return *find_package(c, id, kAdminViewer, true); }

}  // namespace

nlohmann::json create_package(App& app, const PackageChanges& changes) {
    // A missing title is refused before writing; an empty one is refused in apply_fields.
    if (!changes.title) throw invalid("'title' is required");
    return app.db().write([&](SQLite::Database& c) {
        // The row starts with an empty title, which apply_fields replaces.
        exec(c, "INSERT INTO packages (title, created_at) VALUES ('', ?)", app.now());
        const std::int64_t id = c.getLastInsertRowid();
        apply_fields(c, id, changes);
        return record(c, id);
    });
}

nlohmann::json update_package(App& app, std::int64_t id, const PackageChanges& changes) {
    return app.db().write([&](SQLite::Database& c) {
        if (!scalar(c, "SELECT 1 FROM packages WHERE id = ?", id)) throw not_found("Package not found");
        apply_fields(c, id, changes);
        return record(c, id);
    });
}

void delete_package(App& app, std::int64_t id) {
    // The write answers the cover name so the files are removed only once the row is deleted.
    const auto cover = app.db().write([&](SQLite::Database& c) {
        auto row = query(c, "SELECT cover_path FROM packages WHERE id = ?", id);
        if (!row.executeStep()) throw not_found("Package not found");
        auto path = optional_text(row.getColumn(0));
        exec(c, "DELETE FROM packages WHERE id = ?", id);
        return path;
    });
    // A package has no PDF, so only the cover files are passed.
    remove_book_files(app, std::nullopt, cover);
}

nlohmann::json admin_package(App& app, std::int64_t id) {
    auto package = app.db().read([&](SQLite::Database& c) { return find_package(c, id, kAdminViewer, true); });
    if (!package) throw not_found("Package not found");
    return *package;
}

nlohmann::json admin_packages(App& app, const std::optional<std::string>& search) {
    PackageQuery q;
    q.include_unpublished = true;
    q.search = search;
    // Unlike admin_books, the list is wrapped in a "packages" object.
    return {{"packages", app.db().read([&](SQLite::Database& c) { return list_packages(c, q, kAdminViewer); })}};
}

}  // namespace quillmere::service
