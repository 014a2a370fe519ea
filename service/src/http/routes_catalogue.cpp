// /books, /people and /packages as the store reads them, and buying one book or package.
#include "domain/catalogue.hpp"
#include "domain/commerce.hpp"
#include "domain/packages.hpp"
#include "http/input.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

namespace {

// Anonymous callers get a default Viewer. Signed-in callers carry their id and admin flag, which
// the catalogue functions use for visibility.
Viewer viewer_of(const Caller& caller) {
    if (!caller) return {};
    return Viewer{caller->id, caller->is_admin()};
}

}  // namespace

// Store reads are Access::viewer, so they run with or without sign-in and pass viewer_of(caller).
// The library, purchases and checkout require Access::user, which lets them dereference caller
// directly.
std::vector<Route> catalogue_routes() {
    return {
        {"GET", "/api/books", Access::viewer, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             BookQuery q;
             const std::int64_t page = query_integer(req, "page", 1, 1'000'000).value_or(1);
             q.limit = query_integer(req, "limit", 1, 100).value_or(20);
             // The page is turned into an offset. For example, page 3 with limit 20 gives an
             // offset of 40. The maximum is (1,000,000 − 1) × 100, which fits an int64.
             q.offset = (page - 1) * q.limit;
             q.search = query_text(req, "search");
             // The category filter is optional and must be at least 1 when given.
             q.category_id = query_integer(req, "category_id", 1, INT64_MAX);
             nlohmann::json answer = list_books(app, q, viewer_of(caller));
             // The page and limit are echoed back, including any defaults that were applied.
             answer["page"] = page;
             answer["limit"] = q.limit;
             send_json(res, answer);
         }},
        {"GET", "/api/books/featured", Access::viewer, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             BookQuery q;
             q.featured_only = true;
             // Featured books default to 12 and use no offset. Only the "books" array of the
             // list_books answer is sent.
             q.limit = query_integer(req, "limit", 1, 100).value_or(12);
             send_json(res, list_books(app, q, viewer_of(caller))["books"]);
         }},
        {"GET", "/api/books/my-library", Access::user, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             // The library always belongs to the caller, with an optional search text.
             send_json(res, {{"books", library_books(app, caller->id, query_text(req, "search"))}});
         }},
        {"GET", "/api/books/categories", Access::anyone, Body::none,
         [](App& app, const auto&, auto& res, const Caller&) { send_json(res, list_categories(app)); }},
        {"GET", R"(/api/books/(\d{1,18}))", Access::viewer, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             send_json(res, book_for(app, path_id(req), viewer_of(caller)));
         }},
        {"POST", R"(/api/books/(\d{1,18})/purchase)", Access::user, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             // The purchase takes no body: the buyer is the caller and the book comes from the
             // path.
             send_json(res, purchase_book(app, caller->id, path_id(req)));
         }},
        {"GET", R"(/api/people/(\d{1,18}))", Access::viewer, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             send_json(res, person_for(app, path_id(req), viewer_of(caller)));
         }},
        {"GET", "/api/packages", Access::viewer, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             PackageQuery q;
             q.search = query_text(req, "search");
             q.book_id = query_integer(req, "book_id", 1, INT64_MAX);
             q.category_id = query_integer(req, "category_id", 1, INT64_MAX);
             send_json(res, {{"packages", list_packages(app, q, viewer_of(caller))}});
         }},
        {"GET", R"(/api/packages/(\d{1,18}))", Access::viewer, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             // Package visibility, like book visibility, is decided by package_for from the
             // Viewer.
             send_json(res, package_for(app, path_id(req), viewer_of(caller)));
         }},
        {"POST", R"(/api/packages/(\d{1,18})/purchase)", Access::user, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             send_json(res, purchase_package(app, caller->id, path_id(req)));
         }},
        {"POST", "/api/cart/checkout", Access::user, Body::json,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             JsonBody body(req);
             // Each list holds at most 500 ids, and a missing list becomes empty. Two empty lists
             // are still passed to checkout.
             const auto books = body.id_list("book_ids", 500).value_or(std::vector<std::int64_t>{});
             const auto packages = body.id_list("package_ids", 500).value_or(std::vector<std::int64_t>{});
             send_json(res, checkout(app, caller->id, books, packages));
         }},
    };
}

}  // namespace quillmere::service
