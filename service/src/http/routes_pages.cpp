// Page images of a book as JPEG; who may see which page is the domain's rule.
#include "domain/book_pages.hpp"
#include "http/input.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

namespace {

/** Whether an If-None-Match list names `etag` (weak or strong) or is "*". */
bool names_etag(const std::string& if_none_match, const std::string& etag) {
    std::size_t start = 0;
    while (start < if_none_match.size()) {
        std::size_t end = if_none_match.find(',', start);
        if (end == std::string::npos) end = if_none_match.size();
        std::string item = if_none_match.substr(start, end - start);
        item.erase(0, item.find_first_not_of(" \t"));
        item.erase(item.find_last_not_of(" \t") + 1);
        if (item.rfind("W/", 0) == 0) item.erase(0, 2);
        if (item == "*" || item == etag) return true;
        start = end + 1;
    }
    return false;
}

Handler page_handler(render::PageSize size) {
    return [size](App& app, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
        const std::string held = req.get_header_value("If-None-Match");
        const PageImage image = page_image(app, caller, path_id(req, 1), path_id(req, 2), size,
                                           [&](const std::string& etag) { return names_etag(held, etag); });
        // Pages are per user (entitlement): shared caches must not keep them, and a browser asks
        // again each time, so that the entitlement is checked before a kept copy is used.
        res.set_header("Cache-Control", "private, no-cache");
        res.set_header("ETag", image.etag);
        if (image.jpeg.empty()) {
            res.status = 304;
            return;
        }
        res.set_content(reinterpret_cast<const char*>(image.jpeg.data()), image.jpeg.size(), "image/jpeg");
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
