// Page images of a book: the owner, an administrator, and anyone within the
// preview get the JPEG; others get 403 and pages outside the book 404.
#include "domain/catalogue.hpp"
#include "domain/errors.hpp"
#include "files/book_files.hpp"
#include "http/auth.hpp"
#include "http/input.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

namespace {

void answer_page(App& app, const httplib::Request& req, httplib::Response& res, render::PageSize size) {
    auto user = optional_user(app, req);
    const std::int64_t book_id = path_id(req, 1);
    const std::int64_t page = path_id(req, 2);
    struct Access {
        std::optional<std::filesystem::path> pdf;
        std::int64_t page_count = 0;
        bool entitled = false;
    };
    const Access access = app.db().read([&](SQLite::Database& c) {
        auto row = query(c, "SELECT published, page_count, preview_pages FROM books WHERE id = ?", book_id);
        if (!row.executeStep()) throw not_found("Book not found");
        const bool admin = user && user->is_admin();
        const bool owner = user && owns_book(c, user->id, book_id);
        if (row.getColumn(0).getInt() == 0 && !admin && !owner) throw not_found("Book not found");
        return Access{book_pdf_path(app, c, book_id), row.getColumn(1).getInt64(),
                      admin || owner || page <= row.getColumn(2).getInt64()};
    });
    if (!access.pdf || page > access.page_count) throw not_found("Page not found");
    if (!access.entitled) throw forbidden("Buy this book to read this page");
    auto jpeg = app.pages().page(page_cache_key(book_id), *access.pdf, static_cast<int>(page), size);
    if (!jpeg) {
        if (jpeg.error().kind == render::ErrorKind::page_out_of_range) throw not_found("Page not found");
        throw ApiError(500, "The page could not be rendered");
    }
    // Pages are per user (entitlement), so shared caches must not keep them.
    res.set_header("Cache-Control", "private, max-age=86400");
    const auto& bytes = jpeg.value();
    res.set_content(reinterpret_cast<const char*>(bytes.data()), bytes.size(), "image/jpeg");
}

}  // namespace

void register_page_routes(Router& router) {
    App& app = router.app();
    router.get(R"(/api/books/(\d{1,18})/pages/(\d{1,9}))", [&app](const auto& req, auto& res) {
        answer_page(app, req, res, render::PageSize::reading);
    });
    router.get(R"(/api/books/(\d{1,18})/pages/(\d{1,9})/thumb)", [&app](const auto& req, auto& res) {
        answer_page(app, req, res, render::PageSize::thumb);
    });
}

}  // namespace quillmere::service
