#include "domain/book_pages.hpp"

#include <filesystem>

#include "domain/book_access.hpp"
#include "domain/book_media.hpp"
#include "files/book_files.hpp"
#include "util/crypto.hpp"
#include "util/errors.hpp"

namespace quillmere::service {

namespace {

/**
 * The stored PDF of the book, when the caller may read its page `page`: 404 for a page beyond the
 * book, 403 for one outside the caller's reach.
 */
std::filesystem::path readable_pdf(App& app, const std::optional<User>& caller,
                                   std::int64_t book_id, std::int64_t page) {
    struct Found {
        BookAccess access;
        std::optional<std::filesystem::path> pdf;
    };
    const Found found = app.db().read([&](SQLite::Database& c) {
        return Found{book_access(c, caller, book_id), book_pdf_path(app, c, book_id)};
    });
    if (!found.pdf || page > found.access.page_count) throw not_found("Page not found");
    if (page > found.access.readable_pages) throw forbidden("Buy this book to read this page");
    return *found.pdf;
}

/**
 * The image of `pdf` named by `view` (what of the page it shows), unless the caller holds it: every
 * upload is stored under a new name, so the name stands for the file's version. `render` answers
 * page_out_of_range when the image lies outside the book or page, which is a 404 with `missing`.
 */
template <class Render>
PageImage image_of(const std::filesystem::path& pdf, const std::string& view, const HeldCopy& held,
                   const char* missing, Render render) {
    PageImage image{'"' + sha256_hex(pdf.filename().string() + '/' + view).substr(0, 32) + '"', {}};
    if (held && held(image.etag)) return image;
    render::Result<render::Bytes> jpeg = render();
    if (!jpeg) {
        if (jpeg.error().kind == render::ErrorKind::page_out_of_range) throw not_found(missing);
        throw ApiError(500, "The page could not be rendered");
    }
    image.jpeg = std::move(jpeg).value();
    return image;
}

}  // namespace

PageImage page_image(App& app, const std::optional<User>& caller, std::int64_t book_id,
                     std::int64_t page, int width, const HeldCopy& held) {
    const std::filesystem::path pdf = readable_pdf(app, caller, book_id, page);
    // The first two sizes keep the validators they had before reading widths came in.
    const std::string kind = width == render::thumb_width     ? "thumb"
                             : width == render::reading_width ? "reading"
                                                              : "w" + std::to_string(width);
    return image_of(pdf, std::to_string(page) + '/' + kind, held, "Page not found", [&] {
        return app.pages().page(page_cache_key(book_id), pdf, static_cast<int>(page), width);
    });
}

PageImage page_tile(App& app, const std::optional<User>& caller, std::int64_t book_id,
                    std::int64_t page, const render::TileAt& tile, const HeldCopy& held) {
    const std::filesystem::path pdf = readable_pdf(app, caller, book_id, page);
    const std::string view = std::to_string(page) + "/tile" + std::to_string(tile.width) + '/' +
                             std::to_string(tile.column) + '/' + std::to_string(tile.row);
    return image_of(pdf, view, held, "Tile not found", [&] {
        return app.pages().tile(page_cache_key(book_id), pdf, static_cast<int>(page), tile);
    });
}

}  // namespace quillmere::service
