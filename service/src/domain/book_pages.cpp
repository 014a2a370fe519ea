#include "domain/book_pages.hpp"

#include "domain/book_access.hpp"
#include "domain/book_media.hpp"
#include "util/errors.hpp"
#include "files/book_files.hpp"
#include "util/crypto.hpp"

namespace quillmere::service {

PageImage page_image(App& app, const std::optional<User>& caller, std::int64_t book_id, std::int64_t page, int width,
                     const HeldCopy& held) {
    struct Found {
        BookAccess access;
        std::optional<std::filesystem::path> pdf;
    };
    const Found found = app.db().read(
        [&](SQLite::Database& c) { return Found{book_access(c, caller, book_id), book_pdf_path(app, c, book_id)}; });
    const BookAccess& access = found.access;
    if (!found.pdf || page > access.page_count) throw not_found("Page not found");
    if (page > access.readable_pages) throw forbidden("Buy this book to read this page");
    // Every upload is stored under a new name, so the name stands for the file's version.
    // The first two sizes keep the validators they had before reading widths came in.
    const std::string kind = width == render::thumb_width     ? "thumb"
                             : width == render::reading_width ? "reading"
                                                              : "w" + std::to_string(width);
    const std::string identity = found.pdf->filename().string() + '/' + std::to_string(page) + '/' + kind;
    PageImage image{'"' + sha256_hex(identity).substr(0, 32) + '"', {}};
    if (held && held(image.etag)) return image;
    auto jpeg = app.pages().page(page_cache_key(book_id), *found.pdf, static_cast<int>(page), width);
    if (!jpeg) {
        if (jpeg.error().kind == render::ErrorKind::page_out_of_range) throw not_found("Page not found");
        throw ApiError(500, "The page could not be rendered");
    }
    image.jpeg = std::move(jpeg).value();
    return image;
}

}  // namespace quillmere::service
