// Page images and page tiles of a book as JPEG; who may see which page is the domain's rule.
#include "domain/book_pages.hpp"
#include "http/input.hpp"
#include "util/errors.hpp"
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

/** The reading width asked for with `w` (one of render::reading_widths); 1240 without it. */
int reading_width_of(const httplib::Request& req) {
    const auto asked = query_integer(req, "w", 1, render::max_width);
    if (!asked) return render::reading_width;
    if (!render::is_reading_width(static_cast<int>(*asked))) throw invalid("'w' must be 1240, 1860, 2480 or 3720");
    return static_cast<int>(*asked);
}

/** The tile in the path's groups 3 to 5: width (one of render::tile_widths), column, row. */
render::TileAt tile_of(const httplib::Request& req) {
    // The route's groups are 1 to 5 digits, so they always fit an int.
    auto group = [&](int index) { return std::stoi(req.matches[index].str()); };
    const render::TileAt tile{group(3), group(4), group(5)};
    if (!render::is_tile_width(tile.width)) throw invalid("'width' must be 4960 or 7440");
    return tile;
}

/** The held-copy check for the request's If-None-Match. */
HeldCopy held_copy(const httplib::Request& req) {
    return [held = req.get_header_value("If-None-Match")](const std::string& etag) {
        return names_etag(held, etag);
    };
}

void send_image(httplib::Response& res, const PageImage& image) {
    // Pages are per user (entitlement): shared caches must not keep them, and a browser asks
    // again each time, so that the entitlement is checked before a kept copy is used.
    res.set_header("Cache-Control", "private, no-cache");
    res.set_header("ETag", image.etag);
    if (image.jpeg.empty()) {
        res.status = 304;
        return;
    }
    res.set_content(reinterpret_cast<const char*>(image.jpeg.data()), image.jpeg.size(),
                    "image/jpeg");
}

Handler page_handler(render::PageSize size) {
    return [size](App& app, const httplib::Request& req, httplib::Response& res,
                  const Caller& caller) {
        const int width =
            size == render::PageSize::thumb ? render::thumb_width : reading_width_of(req);
        send_image(
            res, page_image(app, caller, path_id(req, 1), path_id(req, 2), width, held_copy(req)));
    };
}

void tile_handler(App& app, const httplib::Request& req, httplib::Response& res,
                  const Caller& caller) {
    const render::TileAt tile = tile_of(req);
    send_image(res, page_tile(app, caller, path_id(req, 1), path_id(req, 2), tile, held_copy(req)));
}

}  // namespace

std::vector<Route> page_routes() {
    return {
        {"GET", R"(/api/books/(\d{1,18})/pages/(\d{1,9}))", Access::viewer, Body::none,
         page_handler(render::PageSize::reading)},
        {"GET", R"(/api/books/(\d{1,18})/pages/(\d{1,9})/thumb)", Access::viewer, Body::none,
         page_handler(render::PageSize::thumb)},
        {"GET", R"(/api/books/(\d{1,18})/pages/(\d{1,9})/tiles/(\d{1,5})/(\d{1,4})/(\d{1,4}))",
         Access::viewer, Body::none, tile_handler},
    };
}

}  // namespace quillmere::service
