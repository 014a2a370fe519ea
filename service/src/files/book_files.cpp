#include "files/book_files.hpp"

#include <fstream>
#include <functional>

#include "domain/errors.hpp"
#include "domain/users.hpp"
#include "render/pages.hpp"

namespace quillmere::service {

namespace fs = std::filesystem;

namespace {

/** Moves a checked PDF into place and points the book at it; removes the old file. */
std::int64_t adopt_pdf(App& app, std::int64_t book_id, std::int64_t pages, const std::function<void(const fs::path&)>& move) {
    const std::string name = new_media_name("b" + std::to_string(book_id), ".pdf");
    const fs::path target = app.data_dir() / "books" / name;
    move(target);
    std::optional<std::string> old;
    try {
        old = app.db().write([&](SQLite::Database& c) {
            auto row = query(c, "SELECT pdf_path FROM books WHERE id = ?", book_id);
            if (!row.executeStep()) throw not_found("Book not found");
            auto previous = optional_text(row.getColumn(0));
            exec(c, "UPDATE books SET pdf_path = ?, page_count = ? WHERE id = ?", name, pages, book_id);
            return previous;
        });
    } catch (...) {
        std::error_code ignored;
        fs::remove(target, ignored);
        throw;
    }
    app.pages().forget_book(page_cache_key(book_id));
    std::error_code ignored;
    if (old) fs::remove(app.data_dir() / "books" / *old, ignored);
    return pages;
}

std::int64_t count_pages(const fs::path& pdf) {
    auto count = render::pdf_page_count(pdf);
    if (!count) throw invalid("The file is not a readable PDF");
    return count.value();
}

}  // namespace

std::int64_t store_book_pdf(App& app, std::int64_t book_id, Upload& upload) {
    if (upload.head.rfind("%PDF-", 0) != 0) throw invalid("The file is not a PDF");
    const std::int64_t pages = count_pages(upload.file.path());
    return adopt_pdf(app, book_id, pages, [&](const fs::path& target) { upload.file.move_to(target); });
}

std::int64_t store_book_pdf_bytes(App& app, std::int64_t book_id, const std::vector<std::uint8_t>& bytes) {
    TempFile temporary(app.data_dir() / "tmp" / new_media_name("demo", ".pdf"));
    std::ofstream(temporary.path(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::int64_t pages = count_pages(temporary.path());
    return adopt_pdf(app, book_id, pages, [&](const fs::path& target) { temporary.move_to(target); });
}

namespace {

std::string adopt_cover(App& app, CoverOwner owner, std::int64_t id, const std::string& extension,
                        const std::function<void(const fs::path&)>& move) {
    const std::string name = new_media_name(owner == CoverOwner::book ? "b" + std::to_string(id) : "p" + std::to_string(id), extension);
    const fs::path target = app.data_dir() / "media" / "covers" / name;
    move(target);
    const char* table = owner == CoverOwner::book ? "books" : "packages";
    std::optional<std::string> old;
    try {
        old = app.db().write([&](SQLite::Database& c) {
            auto row = query(c, std::string("SELECT cover_path FROM ") + table + " WHERE id = ?", id);
            if (!row.executeStep()) throw not_found(owner == CoverOwner::book ? "Book not found" : "Package not found");
            auto previous = optional_text(row.getColumn(0));
            exec(c, std::string("UPDATE ") + table + " SET cover_path = ? WHERE id = ?", name, id);
            return previous;
        });
    } catch (...) {
        std::error_code ignored;
        fs::remove(target, ignored);
        throw;
    }
    std::error_code ignored;
    if (old) fs::remove(app.data_dir() / "media" / "covers" / *old, ignored);
    return media_url(name, "covers").get<std::string>();
}

}  // namespace

std::string store_cover(App& app, CoverOwner owner, std::int64_t id, Upload& upload) {
    const ImageKind kind = image_kind(upload.head);
    return adopt_cover(app, owner, id, image_extension(kind), [&](const fs::path& target) { upload.file.move_to(target); });
}

std::string store_cover_bytes(App& app, CoverOwner owner, std::int64_t id, const std::vector<std::uint8_t>& jpeg) {
    return adopt_cover(app, owner, id, ".jpg", [&](const fs::path& target) {
        std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    });
}

std::optional<fs::path> book_pdf_path(App& app, SQLite::Database& c, std::int64_t book_id) {
    auto row = query(c, "SELECT pdf_path FROM books WHERE id = ?", book_id);
    if (!row.executeStep() || row.getColumn(0).isNull()) return std::nullopt;
    return app.data_dir() / "books" / row.getColumn(0).getString();
}

}  // namespace quillmere::service
