// Page images of a book as JPEG; who may see which page is the domain's rule.
#include "domain/book_pages.hpp"
#include "http/input.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

namespace {

Handler page_handler(render::PageSize size) {
    return [size](App& app, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
        const auto jpeg = page_image(app, caller, path_id(req, 1), path_id(req, 2), size);
        // Pages are per user (entitlement), so shared caches must not keep them.
        res.set_header("Cache-Control", "private, max-age=86400");
        res.set_content(reinterpret_cast<const char*>(jpeg.data()), jpeg.size(), "image/jpeg");
    };
}

}  // namespace

std::vector<Route> page_routes() {
    return {
        {"GET", R"(/api/books/(\d{1,18})/pages/(\d{1,9}))", Access::viewer, Body::none, page_handler(render::PageSize::reading)},
        {"GET", R"(/api/books/(\d{1,18})/pages/(\d{1,9})/thumb)", Access::viewer, Body::none,
         page_handler(render::PageSize::thumb)},
    };
}

}  // namespace quillmere::service
