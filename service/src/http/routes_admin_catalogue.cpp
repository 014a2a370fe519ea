// /admin books with their files, groups, tags, people and packages.
#include "domain/admin_books.hpp"
#include "domain/admin_packages.hpp"
#include "domain/catalogue.hpp"
#include "domain/errors.hpp"
#include "domain/packages.hpp"
#include "domain/taxonomy.hpp"
#include "files/book_files.hpp"
#include "http/auth.hpp"
#include "http/input.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

namespace {

const Viewer kAdminViewer{std::nullopt, true};

nlohmann::json admin_book(App& app, std::int64_t id) {
    auto book = app.db().read([&](SQLite::Database& c) { return book_record_by_id(c, id, kAdminViewer, true); });
    if (!book) throw not_found("Book not found");
    return *book;
}

void register_taxonomy(Router& router, const std::string& base, Taxonomy kind) {
    App& app = router.app();
    router.get(base, [&app, kind](const auto& req, auto& res) {
        require_admin(app, req);
        send_json(res, list_taxonomy(app, kind));
    });
    router.post(base, [&app, kind](const auto& req, auto& res) {
        require_admin(app, req);
        JsonBody body(req);
        send_json(res, create_taxonomy(app, kind, body.required_text("name", 200), body.integer("sort_order", -1'000'000, 1'000'000).value_or(0)), 201);
    });
    router.patch(base + R"(/(\d{1,18}))", [&app, kind](const auto& req, auto& res) {
        require_admin(app, req);
        JsonBody body(req);
        auto name = body.text("name", 200);
        if (name && name->empty()) throw invalid("'name' is required");
        update_taxonomy(app, kind, path_id(req), name, body.integer("sort_order", -1'000'000, 1'000'000));
        send_json(res, {{"ok", true}});
    });
    router.del(base + R"(/(\d{1,18}))", [&app, kind](const auto& req, auto& res) {
        require_admin(app, req);
        delete_taxonomy(app, kind, path_id(req));
        send_json(res, {{"ok", true}});
    });
}

}  // namespace

void register_admin_catalogue_routes(Router& router) {
    App& app = router.app();

    router.get("/api/admin/books", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        BookQuery q;
        q.include_unpublished = true;
        q.search = query_text(req, "search");
        q.limit = 10'000;
        send_json(res, app.db().read([&](SQLite::Database& c) { return list_books(c, q, kAdminViewer); }));
    });
    router.get(R"(/api/admin/books/(\d{1,18}))", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        send_json(res, admin_book(app, path_id(req)));
    });
    router.post("/api/admin/books", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        JsonBody body(req);
        send_json(res, create_book(app, body.raw()), 201);
    });
    router.patch(R"(/api/admin/books/(\d{1,18}))", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        JsonBody body(req);
        send_json(res, update_book(app, path_id(req), body.raw()));
    });
    router.del(R"(/api/admin/books/(\d{1,18}))", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        const std::int64_t id = path_id(req);
        delete_book(app, id);
        app.pages().forget_book(page_cache_key(id));
        send_json(res, {{"ok", true}});
    });

    router.upload(R"(/api/admin/books/(\d{1,18})/upload-pdf)", [&app](const auto& req, auto& res, const auto& reader) {
        require_admin(app, req);
        const std::int64_t id = path_id(req);
        admin_book(app, id);  // 404 before taking in the file
        Upload upload = receive_upload(app, req, reader, kMaxPdfBytes);
        const std::int64_t pages = store_book_pdf(app, id, upload);
        send_json(res, {{"book", admin_book(app, id)}, {"page_count", pages}});
    });
    router.upload(R"(/api/admin/books/(\d{1,18})/upload-cover)", [&app](const auto& req, auto& res, const auto& reader) {
        require_admin(app, req);
        const std::int64_t id = path_id(req);
        admin_book(app, id);
        Upload upload = receive_upload(app, req, reader, kMaxImageBytes);
        const std::string url = store_cover(app, CoverOwner::book, id, upload);
        send_json(res, {{"book", admin_book(app, id)}, {"cover_image_url", url}});
    });

    register_taxonomy(router, "/api/admin/categories", Taxonomy::categories);
    router.get("/api/admin/tags/search", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        send_json(res, search_tags(app, query_text(req, "q"), query_integer(req, "limit", 1, 200).value_or(20)));
    });
    register_taxonomy(router, "/api/admin/tags", Taxonomy::tags);

    router.get("/api/admin/people", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        send_json(res, list_people(app, query_text(req, "search"), query_integer(req, "limit", 1, 1000).value_or(100),
                                   query_integer(req, "offset", 0, INT64_MAX / 2).value_or(0)));
    });
    router.get("/api/admin/people/search", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        send_json(res, search_people(app, query_text(req, "q"), query_integer(req, "limit", 1, 200).value_or(20)));
    });
    router.del(R"(/api/admin/people/(\d{1,18}))", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        delete_person(app, path_id(req));
        send_json(res, {{"ok", true}});
    });

    router.get("/api/admin/packages", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        PackageQuery q;
        q.include_unpublished = true;
        q.search = query_text(req, "search");
        send_json(res, {{"packages", app.db().read([&](SQLite::Database& c) { return list_packages(c, q, kAdminViewer); })}});
    });
    router.get(R"(/api/admin/packages/(\d{1,18}))", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        const std::int64_t id = path_id(req);
        auto package = app.db().read([&](SQLite::Database& c) { return find_package(c, id, kAdminViewer, true); });
        if (!package) throw not_found("Package not found");
        send_json(res, *package);
    });
    router.post("/api/admin/packages", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        JsonBody body(req);
        send_json(res, create_package(app, body.raw()), 201);
    });
    router.patch(R"(/api/admin/packages/(\d{1,18}))", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        JsonBody body(req);
        send_json(res, update_package(app, path_id(req), body.raw()));
    });
    router.del(R"(/api/admin/packages/(\d{1,18}))", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        delete_package(app, path_id(req));
        send_json(res, {{"ok", true}});
    });
    router.upload(R"(/api/admin/packages/(\d{1,18})/upload-cover)", [&app](const auto& req, auto& res, const auto& reader) {
        require_admin(app, req);
        const std::int64_t id = path_id(req);
        Upload upload = receive_upload(app, req, reader, kMaxImageBytes);
        send_json(res, {{"cover_image_url", store_cover(app, CoverOwner::package, id, upload)}});
    });
}

}  // namespace quillmere::service
