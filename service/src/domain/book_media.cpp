/*
 * Stores uploaded PDFs, covers and avatars under the data folder and points the database at them.
 * Each new file gets a fresh name and is placed first. repoint then updates the record in one
 * write and removes the new file again if that write throws. The previous file is removed only
 * after the write succeeds, so a record never names a missing file through these paths. The module
 * also finds a book's PDF, fills in missing cover sizes at start-up and removes a deleted book's
 * files.
 */
#include "domain/book_media.hpp"

#include <functional>
#include <iostream>

#include "domain/book_text.hpp"
#include "util/errors.hpp"
#include "files/avatars.hpp"
#include "files/book_files.hpp"
#include "files/covers.hpp"

namespace quillmere::service {

namespace fs = std::filesystem;

namespace {

fs::path books_folder(const App& app) { return app.data_dir() / "books"; }
fs::path covers_folder(const App& app) { return app.data_dir() / "media" / "covers"; }
fs::path avatars_folder(const App& app) { return app.data_dir() / "media" / "avatars"; }

/**
 * Points `column` of the record at the newly placed file `name` (and runs `also` in
 * the same transaction); answers the file it pointed at before. `remove_placed`
 * removes the new file again when the record is gone or the write fails.
 */
std::optional<std::string> repoint(App& app, const char* table, const char* column, std::int64_t id, const std::string& name,
                                   const char* missing, const std::function<void()>& remove_placed,
                                   const std::function<void(SQLite::Database&)>& also = {}) {
    // The catch covers a missing record (404) and any failure of the write, and rethrows after
    // cleanup.
    try {
        return app.db().write([&](SQLite::Database& c) {
            // table and column come from literals in this file; only the id and name are bound.
            auto row = query(c, std::string("SELECT ") + column + " FROM " + table + " WHERE id = ?", id);
            if (!row.executeStep()) throw not_found(missing);
            auto previous = optional_text(row.getColumn(0));
            exec(c, std::string("UPDATE ") + table + " SET " + column + " = ? WHERE id = ?", name, id);
            if (also) also(c);
            return previous;
        });
    } catch (...) {
        remove_placed();
        throw;
    }
}

std::int64_t adopt_pdf(App& app, std::int64_t book_id, std::int64_t pages, TempFile& file) {
    // A fresh name each time lets the old and new PDF coexist until the record switches.
    const std::string name = new_media_name("b" + std::to_string(book_id), ".pdf");
    const fs::path target = books_folder(app) / name;
    file.move_to(target);
    auto old = repoint(app, "books", "pdf_path", book_id, name, "Book not found", [&] { remove_stored(target); },
                       [&](SQLite::Database& c) {
                           // Page count and path change in the same write, so they always match.
                           exec(c, "UPDATE books SET page_count = ? WHERE id = ?", pages, book_id);
                           // The old file's words and chapters go with it; the new file's are read in the background.
                           restart_book_text(c, book_id, name);
                       });
    // Run after the write, so cached pages and indexing follow the new file.
    app.pages().forget_book(page_cache_key(book_id));
    app.text_indexer().enqueue(book_id);
    // The old PDF is removed last, after nothing refers to it.
    if (old) remove_stored(books_folder(app) / *old);
    return pages;
}

std::string adopt_cover(App& app, CoverOwner owner, std::int64_t id, const fs::path& source, const std::string& extension) {
    const bool book = owner == CoverOwner::book;
    const std::string name = new_media_name((book ? "b" : "p") + std::to_string(id), extension);
    // Writes all cover files for `name` before the record points at them.
    write_cover_files(source, covers_folder(app), name);
    auto old = repoint(app, book ? "books" : "packages", "cover_path", id, name, book ? "Book not found" : "Package not found",
                       [&] { remove_cover_files(covers_folder(app), name); });
    if (old) remove_cover_files(covers_folder(app), *old);
    return media_url(name, "covers").get<std::string>();
}

}  // namespace

fs::path upload_folder(const App& app) { return app.data_dir() / "tmp"; }

std::int64_t store_book_pdf(App& app, std::int64_t book_id, Upload& upload) {
    // The page count comes from checked_pdf_pages on the uploaded file and its first bytes.
    const std::int64_t pages = checked_pdf_pages(upload.file.path(), upload.head);
    return adopt_pdf(app, book_id, pages, upload.file);
}

std::int64_t store_book_pdf_bytes(App& app, std::int64_t book_id, const std::vector<std::uint8_t>& bytes) {
    TempFile temporary(upload_folder(app) / new_media_name("demo", ".pdf"));
    write_file(temporary.path(), bytes);
    // The head is at most the first 64 bytes; a 30-byte input gives all 30.
    const std::string head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), 64)));
    return adopt_pdf(app, book_id, checked_pdf_pages(temporary.path(), head), temporary);
}

std::string store_cover(App& app, CoverOwner owner, std::int64_t id, Upload& upload) {
    const ImageKind kind = image_kind(upload.head);
    return adopt_cover(app, owner, id, upload.file.path(), image_extension(kind));
}

std::string store_cover_bytes(App& app, CoverOwner owner, std::int64_t id, const std::vector<std::uint8_t>& jpeg) {
    TempFile temporary(upload_folder(app) / new_media_name("cover", ".jpg"));
    write_file(temporary.path(), jpeg);
    return adopt_cover(app, owner, id, temporary.path(), ".jpg");
}

User store_avatar(App& app, const User& user, Upload& upload) {
    image_kind(upload.head);  // anything but JPEG, PNG or WebP is refused before decoding
    // The stored avatar name always ends in .jpg, whatever kind was uploaded.
    const std::string name = new_media_name("u" + std::to_string(user.id), ".jpg");
    const fs::path target = avatars_folder(app) / name;
    write_avatar_file(upload.file.path(), target);
    auto old = repoint(app, "users", "avatar_path", user.id, name, "User not found", [&] { remove_stored(target); });
    if (old) {
        // The old avatar is removed only when media_file resolves its name under the avatars
        // folder.
        if (auto file = media_file(avatars_folder(app), *old)) remove_stored(*file);
    }
    // Answers a copy of the caller's user with the new path, not a fresh read.
    User updated = user;
    updated.avatar_path = name;
    return updated;
}

std::optional<fs::path> book_pdf_path(App& app, SQLite::Database& c, std::int64_t book_id) {
    auto row = query(c, "SELECT pdf_path FROM books WHERE id = ?", book_id);
    // nullopt both for an unknown book and for a book without a PDF.
    if (!row.executeStep() || row.getColumn(0).isNull()) return std::nullopt;
    return books_folder(app) / row.getColumn(0).getString();
}

void complete_cover_sizes(App& app) {
    // Names are collected in a read, and the files are processed after it returns.
    const auto names = app.db().read([](SQLite::Database& c) {
        std::vector<std::string> found;
        auto rows = query(c, "SELECT cover_path FROM books WHERE cover_path IS NOT NULL "
                             "UNION SELECT cover_path FROM packages WHERE cover_path IS NOT NULL");
        while (rows.executeStep()) found.push_back(rows.getColumn(0).getString());
        return found;
    });
    for (const std::string& name : names) {
        auto file = media_file(covers_folder(app), name);
        // Covers whose file cannot be found are skipped.
        if (!file) continue;
        try {
            complete_cover_sizes(covers_folder(app), name);
        } catch (const std::exception& error) {
            // One unreadable old cover must not keep the service from starting.
            std::cerr << "quillmere-service: cover " << name << " has no smaller sizes: " << error.what() << '\n';
        }
    }
}

// Either name may be absent; only the files named are removed.
void remove_book_files(App& app, const std::optional<std::string>& pdf, const std::optional<std::string>& cover) {
    if (pdf) remove_stored(books_folder(app) / *pdf);
    if (cover) remove_cover_files(covers_folder(app), *cover);
}

}  // namespace quillmere::service
