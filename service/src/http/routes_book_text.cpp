// Inside a book: finding words on the pages the caller may read, and the
// book's chapters. Both are read from the PDF in the background after upload.
#include "domain/book_search.hpp"
#include "http/input.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

namespace {

// Two hundred characters of Persian take up to 400 bytes (more for other scripts).
constexpr std::size_t kMaxSearchBytes = kMaxSearchCharacters * 4;

}  // namespace

std::vector<Route> book_text_routes() {
    return {
        {"GET", R"(/api/books/(\d{1,18})/search)", Access::viewer, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             send_json(res, search_book(app, caller, path_id(req), query_text(req, "q", kMaxSearchBytes),
                                        query_integer(req, "limit", 1, kMaxSearchHits).value_or(20)));
         }},
        {"GET", R"(/api/books/(\d{1,18})/outline)", Access::viewer, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) { send_json(res, book_chapters(app, caller, path_id(req))); }},
    };
}

}  // namespace quillmere::service
