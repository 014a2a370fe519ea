// /admin books with their files, groups, tags, people and packages.
#include "domain/admin_books.hpp"
#include "domain/admin_packages.hpp"
#include "domain/book_media.hpp"
#include "domain/money.hpp"
#include "domain/taxonomy.hpp"
#include "http/input.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"
#include "util/text.hpp"

namespace quillmere::service {

namespace {

// Byte limit for one credited name, measured after trimming.
constexpr std::size_t kMaxCreditedName = 200;

/** Credits: each role holds a list of names, given as texts or as {"name": …}; blank names are skipped. */
std::map<std::string, std::vector<std::string>> read_credits(const nlohmann::json& credits) {
    // Roles keep the map's sorted order, and a role whose names are all blank still appears with
    // an empty list, because names[role] creates it.
    std::map<std::string, std::vector<std::string>> names;
    for (const auto& [role, people] : credits.items()) {
        if (!people.is_array()) throw invalid("Each credit role must hold a list of names");
        auto& list = names[role];
        for (const auto& person : people) {
            // A person object without a string "name" yields null and is refused below; for
            // example, {"author": ["A", {"name": " B "}, ""]} reads as {"author": ["A", "B"]}.
            const nlohmann::json name_value = person.is_object() ? person.value("name", nlohmann::json()) : person;
            if (!name_value.is_string()) throw invalid("Credit names must be texts");
            const std::string name = trim(name_value.get<std::string>());
            if (name.empty()) continue;
            if (name.size() > kMaxCreditedName) throw invalid("A credited name is too long");
            list.push_back(name);
        }
    }
    return names;
}

// The same reader serves create and update; the optional getters leave absent members unset, so
// the changes carry only what the body names.
BookChanges read_book(const JsonBody& body) {
    BookChanges book;
    // A title that is present but null becomes the empty string rather than "no change".
    if (body.has("title")) book.title = body.text("title", kMaxTitleLength).value_or("");
    book.price = body.integer("price", 0, kMaxRials);
    book.preview_pages = body.integer("preview_pages", 0, kMaxPreviewPages);
    book.language = body.nullable_text("language", 200);
    book.format = body.nullable_text("format", 200);
    book.publication_date = body.nullable_text("publication_date", 200);
    book.edition = body.nullable_text("edition", 200);
    book.description = body.nullable_text("description", kMaxDescriptionLength);
    book.physical_url = body.nullable_text("physical_url", 2000);
    book.published = body.boolean("published");
    book.featured = body.boolean("featured");
    // A null sale_mode becomes "individual"; the allowed values are not checked here.
    if (body.has("sale_mode")) book.sale_mode = body.text("sale_mode", 20).value_or("individual");
    book.category_id = body.nullable_id("category_id");
    book.tag_ids = body.id_list("tag_ids");
    // A null credits member becomes an empty map, so credits arrive as set but empty, which is not
    // the same as leaving them out.
    if (body.has("credits")) book.credits = read_credits(body.object("credits").value_or(nlohmann::json::object()));
    return book;
}

PackageChanges read_package(const JsonBody& body) {
    PackageChanges package;
    // As in read_book, a present title of null becomes the empty string.
    if (body.has("title")) package.title = body.text("title", kMaxTitleLength).value_or("");
    package.description = body.nullable_text("description", kMaxDescriptionLength);
    package.price = body.integer("price", 0, kMaxRials);
    package.published = body.boolean("published");
    package.featured = body.boolean("featured");
    package.category_id = body.nullable_id("category_id");
    package.book_ids = body.id_list("book_ids");
    return package;
}

// Adds list, create, rename and delete routes under base for one kind; kind is captured by value
// because the lambdas outlive this call.
void add_taxonomy(std::vector<Route>& routes, const std::string& base, Taxonomy kind) {
    // Matches one numeric id of up to 18 digits, captured as group 1 for path_id.
    const std::string one = base + R"(/(\d{1,18}))";
    routes.push_back({"GET", base, Access::admin, Body::none, [kind](App& app, const auto&, auto& res, const Caller&) {
                          send_json(res, list_taxonomy(app, kind));
                      }});
    routes.push_back({"POST", base, Access::admin, Body::json, [kind](App& app, const auto& req, auto& res, const Caller&) {
                          JsonBody body(req);
                          // sort_order defaults to 0 when it is absent or null.
                          send_json(res, create_taxonomy(app, kind, body.required_text("name", 200),
                                                         body.integer("sort_order", -1'000'000, 1'000'000).value_or(0)),
                                    201);
                      }});
    routes.push_back({"PATCH", one, Access::admin, Body::json, [kind](App& app, const auto& req, auto& res, const Caller&) {
                          JsonBody body(req);
                          auto name = body.text("name", 200);
                          // Leaving name out keeps it, but a blank one is refused; text has
                          // already trimmed it, so "  " fails here too.
                          if (name && name->empty()) throw invalid("'name' is required");
                          // An absent name or sort_order is passed on as nullopt.
                          update_taxonomy(app, kind, path_id(req), name, body.integer("sort_order", -1'000'000, 1'000'000));
                          send_json(res, {{"ok", true}});
                      }});
    routes.push_back({"DELETE", one, Access::admin, Body::none, [kind](App& app, const auto& req, auto& res, const Caller&) {
                          delete_taxonomy(app, kind, path_id(req));
                          send_json(res, {{"ok", true}});
                      }});
}

// Shared by books and packages; owner chooses which row is looked up and what the answer holds.
Route cover_upload(const std::string& pattern, CoverOwner owner) {
    return {pattern, Access::admin,
            [owner](App& app, const auto& req, auto& res, const Caller&, const auto& reader) {
                const std::int64_t id = path_id(req);
                // 404 before taking in the file.
                if (owner == CoverOwner::book) admin_book(app, id);
                else admin_package(app, id);
                // Images are capped at kMaxImageBytes while streaming; the gate's Content-Length
                // check allowed 64 KiB more than this.
                Upload upload = receive_file(req, reader, upload_folder(app), kMaxImageBytes);
                const std::string url = store_cover(app, owner, id, upload);
                // A book answers with its refreshed admin view plus the URL; a package answers
                // with the URL only.
                if (owner == CoverOwner::book) return send_json(res, {{"book", admin_book(app, id)}, {"cover_image_url", url}});
                send_json(res, {{"cover_image_url", url}});
            }};
}

}  // namespace

std::vector<Route> admin_catalogue_routes() {
    std::vector<Route> routes{
        {"GET", "/api/admin/books", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) { send_json(res, admin_books(app, query_text(req, "search"))); }},
        {"GET", R"(/api/admin/books/(\d{1,18}))", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) { send_json(res, admin_book(app, path_id(req))); }},
        {"POST", "/api/admin/books", Access::admin, Body::json,
         [](App& app, const auto& req, auto& res, const Caller&) { send_json(res, create_book(app, read_book(JsonBody(req))), 201); }},
        {"PATCH", R"(/api/admin/books/(\d{1,18}))", Access::admin, Body::json,
         [](App& app, const auto& req, auto& res, const Caller&) {
             send_json(res, update_book(app, path_id(req), read_book(JsonBody(req))));
         }},
        {"DELETE", R"(/api/admin/books/(\d{1,18}))", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) {
             delete_book(app, path_id(req));
             send_json(res, {{"ok", true}});
         }},
        {R"(/api/admin/books/(\d{1,18})/upload-pdf)", Access::admin,
         [](App& app, const auto& req, auto& res, const Caller&, const auto& reader) {
             const std::int64_t id = path_id(req);
             admin_book(app, id);  // 404 before taking in the file
             // PDFs are capped at kMaxPdfBytes while streaming; store_book_pdf returns the page
             // count sent back in the answer.
             Upload upload = receive_file(req, reader, upload_folder(app), kMaxPdfBytes);
             const std::int64_t pages = store_book_pdf(app, id, upload);
             send_json(res, {{"book", admin_book(app, id)}, {"page_count", pages}});
         }},
        cover_upload(R"(/api/admin/books/(\d{1,18})/upload-cover)", CoverOwner::book),
        {"GET", "/api/admin/tags/search", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) {
             // limit defaults to 20 and must lie within 1..200; a missing or blank q is passed as
             // nullopt.
             send_json(res, search_tags(app, query_text(req, "q"), query_integer(req, "limit", 1, 200).value_or(20)));
         }},
        {"GET", "/api/admin/people", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) {
             // offset is capped at INT64_MAX / 2, so offset plus a limit of at most 1000 can never
             // leave the int64 range.
             send_json(res, list_people(app, query_text(req, "search"), query_integer(req, "limit", 1, 1000).value_or(100),
                                        query_integer(req, "offset", 0, INT64_MAX / 2).value_or(0)));
         }},
        {"GET", "/api/admin/people/search", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) {
             send_json(res, search_people(app, query_text(req, "q"), query_integer(req, "limit", 1, 200).value_or(20)));
         }},
        {"DELETE", R"(/api/admin/people/(\d{1,18}))", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) {
             delete_person(app, path_id(req));
             send_json(res, {{"ok", true}});
         }},
        {"GET", "/api/admin/packages", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) { send_json(res, admin_packages(app, query_text(req, "search"))); }},
        {"GET", R"(/api/admin/packages/(\d{1,18}))", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) { send_json(res, admin_package(app, path_id(req))); }},
        {"POST", "/api/admin/packages", Access::admin, Body::json,
         [](App& app, const auto& req, auto& res, const Caller&) {
             send_json(res, create_package(app, read_package(JsonBody(req))), 201);
         }},
        {"PATCH", R"(/api/admin/packages/(\d{1,18}))", Access::admin, Body::json,
         [](App& app, const auto& req, auto& res, const Caller&) {
             send_json(res, update_package(app, path_id(req), read_package(JsonBody(req))));
         }},
        {"DELETE", R"(/api/admin/packages/(\d{1,18}))", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) {
             delete_package(app, path_id(req));
             send_json(res, {{"ok", true}});
         }},
        cover_upload(R"(/api/admin/packages/(\d{1,18})/upload-cover)", CoverOwner::package),
    };
    // The taxonomy routes are appended after the fixed rows; the tag id pattern matches digits
    // only, so it never takes /api/admin/tags/search.
    add_taxonomy(routes, "/api/admin/categories", Taxonomy::categories);
    add_taxonomy(routes, "/api/admin/tags", Taxonomy::tags);
    return routes;
}

}  // namespace quillmere::service
