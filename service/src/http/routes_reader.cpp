// /reader: highlights, bookmarks and reading progress of the signed-in user.
#include "domain/errors.hpp"
#include "domain/reader.hpp"
#include "http/auth.hpp"
#include "http/input.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

void register_reader_routes(Router& router) {
    App& app = router.app();

    router.get(R"(/api/reader/highlights/(\d{1,18}))", [&app](const auto& req, auto& res) {
        send_json(res, list_highlights(app, require_user(app, req).id, path_id(req)));
    });
    router.post("/api/reader/highlights", [&app](const auto& req, auto& res) {
        const User user = require_user(app, req);
        JsonBody body(req);
        send_json(res, add_highlight(app, user, body.raw()), 201);
    });
    router.del(R"(/api/reader/highlights/(\d{1,18}))", [&app](const auto& req, auto& res) {
        delete_highlight(app, require_user(app, req).id, path_id(req));
        send_json(res, {{"ok", true}});
    });

    router.get("/api/reader/bookmarks/all", [&app](const auto& req, auto& res) {
        const User user = require_user(app, req);
        send_json(res, all_bookmarks(app, user.id, query_text(req, "search")));
    });
    router.get(R"(/api/reader/bookmarks/(\d{1,18}))", [&app](const auto& req, auto& res) {
        send_json(res, list_bookmarks(app, require_user(app, req).id, path_id(req)));
    });
    router.post("/api/reader/bookmarks", [&app](const auto& req, auto& res) {
        const User user = require_user(app, req);
        JsonBody body(req);
        const auto book_id = body.id("book_id");
        if (!book_id) throw invalid("'book_id' is required");
        const auto page = body.integer("page_number", 1, 1'000'000);
        if (!page) throw invalid("'page_number' is required");
        send_json(res, add_bookmark(app, user, *book_id, *page), 201);
    });
    router.del(R"(/api/reader/bookmarks/(\d{1,18}))", [&app](const auto& req, auto& res) {
        delete_bookmark(app, require_user(app, req).id, path_id(req));
        send_json(res, {{"ok", true}});
    });

    router.get(R"(/api/reader/progress/(\d{1,18}))", [&app](const auto& req, auto& res) {
        send_json(res, get_progress(app, require_user(app, req).id, path_id(req)));
    });
    router.put(R"(/api/reader/progress/(\d{1,18}))", [&app](const auto& req, auto& res) {
        const User user = require_user(app, req);
        JsonBody body(req);
        const auto page = body.integer("page_number", 1, 1'000'000);
        if (!page) throw invalid("'page_number' is required");
        send_json(res, save_progress(app, user, path_id(req), *page));
    });
}

}  // namespace quillmere::service
