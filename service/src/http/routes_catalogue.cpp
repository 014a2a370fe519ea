// /books, /people and /packages as the store reads them, and buying one book or package.
#include "domain/catalogue.hpp"
#include "domain/commerce.hpp"
#include "domain/errors.hpp"
#include "domain/packages.hpp"
#include "http/auth.hpp"
#include "http/input.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

namespace {

Viewer viewer_of(App& app, const httplib::Request& request) {
    auto user = optional_user(app, request);
    if (!user) return {};
    return Viewer{user->id, user->is_admin()};
}

}  // namespace

void register_catalogue_routes(Router& router) {
    App& app = router.app();

    router.get("/api/books", [&app](const auto& req, auto& res) {
        const Viewer viewer = viewer_of(app, req);
        BookQuery q;
        const std::int64_t page = query_integer(req, "page", 1, 1'000'000).value_or(1);
        q.limit = query_integer(req, "limit", 1, 100).value_or(20);
        q.offset = (page - 1) * q.limit;
        q.search = query_text(req, "search");
        q.category_id = query_integer(req, "category_id", 1, INT64_MAX);
        nlohmann::json answer = app.db().read([&](SQLite::Database& c) { return list_books(c, q, viewer); });
        answer["page"] = page;
        answer["limit"] = q.limit;
        send_json(res, answer);
    });

    router.get("/api/books/featured", [&app](const auto& req, auto& res) {
        const Viewer viewer = viewer_of(app, req);
        BookQuery q;
        q.featured_only = true;
        q.limit = query_integer(req, "limit", 1, 100).value_or(12);
        send_json(res, app.db().read([&](SQLite::Database& c) { return list_books(c, q, viewer)["books"]; }));
    });

    router.get("/api/books/my-library", [&app](const auto& req, auto& res) {
        const User user = require_user(app, req);
        const auto search = query_text(req, "search");
        send_json(res, {{"books", app.db().read([&](SQLite::Database& c) { return library_books(c, user.id, search); })}});
    });

    router.get("/api/books/categories", [&app](const auto&, auto& res) {
        send_json(res, app.db().read([](SQLite::Database& c) { return list_categories(c); }));
    });

    router.get(R"(/api/books/(\d{1,18}))", [&app](const auto& req, auto& res) {
        const Viewer viewer = viewer_of(app, req);
        const std::int64_t id = path_id(req);
        auto book = app.db().read([&](SQLite::Database& c) { return find_book(c, id, viewer); });
        if (!book) throw not_found("Book not found");
        send_json(res, *book);
    });

    router.post(R"(/api/books/(\d{1,18})/purchase)", [&app](const auto& req, auto& res) {
        const User user = require_user(app, req);
        send_json(res, purchase_book(app, user.id, path_id(req)));
    });

    router.get(R"(/api/people/(\d{1,18}))", [&app](const auto& req, auto& res) {
        const Viewer viewer = viewer_of(app, req);
        const std::int64_t id = path_id(req);
        auto person = app.db().read([&](SQLite::Database& c) { return person_with_books(c, id, viewer); });
        if (!person) throw not_found("Person not found");
        send_json(res, *person);
    });
}

void register_package_routes(Router& router) {
    App& app = router.app();

    router.get("/api/packages", [&app](const auto& req, auto& res) {
        const Viewer viewer = viewer_of(app, req);
        PackageQuery q;
        q.search = query_text(req, "search");
        q.book_id = query_integer(req, "book_id", 1, INT64_MAX);
        q.category_id = query_integer(req, "category_id", 1, INT64_MAX);
        send_json(res, {{"packages", app.db().read([&](SQLite::Database& c) { return list_packages(c, q, viewer); })}});
    });

    router.get(R"(/api/packages/(\d{1,18}))", [&app](const auto& req, auto& res) {
        const Viewer viewer = viewer_of(app, req);
        const std::int64_t id = path_id(req);
        auto package = app.db().read([&](SQLite::Database& c) { return find_package(c, id, viewer, viewer.admin); });
        if (!package) throw not_found("Package not found");
        send_json(res, *package);
    });

    router.post(R"(/api/packages/(\d{1,18})/purchase)", [&app](const auto& req, auto& res) {
        const User user = require_user(app, req);
        send_json(res, purchase_package(app, user.id, path_id(req)));
    });

    router.post("/api/cart/checkout", [&app](const auto& req, auto& res) {
        const User user = require_user(app, req);
        JsonBody body(req);
        const auto books = body.id_list("book_ids", 500).value_or(std::vector<std::int64_t>{});
        const auto packages = body.id_list("package_ids", 500).value_or(std::vector<std::int64_t>{});
        send_json(res, checkout(app, user.id, books, packages));
    });
}

}  // namespace quillmere::service
