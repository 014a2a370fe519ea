// /reader: highlights, bookmarks and reading progress of the signed-in user.
#include "util/errors.hpp"
#include "domain/reader.hpp"
#include "http/input.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

namespace {

// Builds a NewHighlight from the body and throws on the first missing or out-of-range field.
NewHighlight read_highlight(const JsonBody& body) {
    NewHighlight highlight;
    highlight.book_id = body.required_id("book_id");
    highlight.page_number = body.required_integer("page_number", 1, kMaxPageNumber);
    // The text may be up to 256 × 1024 = 262,144 and is required.
    const auto text = body.text("text", 256 * 1024, false);
    if (!text) throw invalid("'text' is required");
    highlight.text = *text;
    // An absent color keeps the default value that NewHighlight was constructed with.
    highlight.color = body.text("color", 32).value_or(highlight.color);
    // The four box coordinates are each read with body.percent.
    highlight.x_percent = body.percent("x_percent");
    highlight.y_percent = body.percent("y_percent");
    highlight.w_percent = body.percent("w_percent");
    highlight.h_percent = body.percent("h_percent");
    return highlight;
}

}  // namespace

std::vector<Route> reader_routes() {
    return {
        {"GET", R"(/api/reader/highlights/(\d{1,18}))", Access::user, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             // For GET the path id is a book id, while the DELETE route below takes a highlight id
             // in the same position.
             send_json(res, list_highlights(app, caller->id, path_id(req)));
         }},
        {"POST", "/api/reader/highlights", Access::user, Body::json,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             // add_highlight receives the whole caller, and creation answers with 201.
             send_json(res, add_highlight(app, *caller, read_highlight(JsonBody(req))), 201);
         }},
        {"DELETE", R"(/api/reader/highlights/(\d{1,18}))", Access::user, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             // The deletion is scoped to the caller's id. The handler answers {"ok":true} whenever
             // delete_highlight does not throw.
             delete_highlight(app, caller->id, path_id(req));
             send_json(res, {{"ok", true}});
         }},
        {"GET", "/api/reader/notes", Access::user, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             send_json(res, my_notes(app, caller->id, query_text(req, "q")));
         }},
        {"GET", "/api/reader/bookmarks/all", Access::user, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             // "all" contains no digits, so this path cannot be matched by the bookmark-by-book
             // regex.
             send_json(res, all_bookmarks(app, caller->id, query_text(req, "search")));
         }},
        {"GET", R"(/api/reader/bookmarks/(\d{1,18}))", Access::user, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             send_json(res, list_bookmarks(app, caller->id, path_id(req)));
         }},
        {"POST", "/api/reader/bookmarks", Access::user, Body::json,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             JsonBody body(req);
             const std::int64_t book_id = body.required_id("book_id");
             const std::int64_t page = body.required_integer("page_number", 1, kMaxPageNumber);
             // The book id and page are both validated before add_bookmark is called, and creation
             // answers with 201.
             send_json(res, add_bookmark(app, *caller, book_id, page), 201);
         }},
        {"DELETE", R"(/api/reader/bookmarks/(\d{1,18}))", Access::user, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             delete_bookmark(app, caller->id, path_id(req));
             send_json(res, {{"ok", true}});
         }},
        {"GET", R"(/api/reader/progress/(\d{1,18}))", Access::user, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             send_json(res, get_progress(app, caller->id, path_id(req)));
         }},
        {"PUT", R"(/api/reader/progress/(\d{1,18}))", Access::user, Body::json,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             // The page must be between 1 and kMaxPageNumber, and the book comes from the path.
             const std::int64_t page = JsonBody(req).required_integer("page_number", 1, kMaxPageNumber);
             send_json(res, save_progress(app, *caller, path_id(req), page));
         }},
    };
}

}  // namespace quillmere::service
