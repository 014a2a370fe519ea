#include "domain/book_pages.hpp"

#include "domain/book_media.hpp"
#include "domain/catalogue.hpp"
#include "util/errors.hpp"
#include "files/book_files.hpp"
#include "util/crypto.hpp"

namespace quillmere::service {

namespace {

struct PageAccess {
    std::optional<std::filesystem::path> pdf;
    std::int64_t page_count = 0;
    bool entitled = false;
};

PageAccess page_access(App& app, const std::optional<User>& caller, std::int64_t book_id, std::int64_t page) {
    return app.db().read([&](SQLite::Database& c) {
        auto row = query(c, "SELECT published, page_count, preview_pages FROM books WHERE id = ?", book_id);
        if (!row.executeStep()) throw not_found("Book not found");
        const bool admin = caller && caller->is_admin();
        const bool owner = caller && owns_book(c, caller->id, book_id);
        // Unpublished books stay hidden from everybody but their owners and administrators.
        if (row.getColumn(0).getInt() == 0 && !admin && !owner) throw not_found("Book not found");
        return PageAccess{book_pdf_path(app, c, book_id), row.getColumn(1).getInt64(),
                          admin || owner || page <= row.getColumn(2).getInt64()};
    });
}

}  // namespace

PageImage page_image(App& app, const std::optional<User>& caller, std::int64_t book_id, std::int64_t page,
                     render::PageSize size, const HeldCopy& held) {
    const PageAccess access = page_access(app, caller, book_id, page);
    if (!access.pdf || page > access.page_count) throw not_found("Page not found");
    if (!access.entitled) throw forbidden("Buy this book to read this page");
    // Every upload is stored under a new name, so the name stands for the file's version.
    const std::string identity = access.pdf->filename().string() + '/' + std::to_string(page) + '/' +
                                 (size == render::PageSize::thumb ? "thumb" : "reading");
    PageImage image{'"' + sha256_hex(identity).substr(0, 32) + '"', {}};
    if (held && held(image.etag)) return image;
    auto jpeg = app.pages().page(page_cache_key(book_id), *access.pdf, static_cast<int>(page), size);
    if (!jpeg) {
        if (jpeg.error().kind == render::ErrorKind::page_out_of_range) throw not_found("Page not found");
        throw ApiError(500, "The page could not be rendered");
    }
    image.jpeg = std::move(jpeg).value();
    return image;
}

}  // namespace quillmere::service
