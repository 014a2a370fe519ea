/*
 * Decides how much of one book a caller may read, from a single row of books.
 */
#include "domain/book_access.hpp"

#include <algorithm>

#include "domain/catalogue.hpp"
#include "util/errors.hpp"

namespace quillmere::service {

BookAccess book_access(SQLite::Database& c, const std::optional<User>& caller, std::int64_t book_id) {
    auto row = query(c, "SELECT published, page_count, preview_pages, pdf_path FROM books WHERE id = ?", book_id);
    if (!row.executeStep()) throw not_found("Book not found");
    const bool admin = caller && caller->is_admin();
    const bool owner = caller && owns_book(c, caller->id, book_id);
    // An unpublished book answers the same 404 as a missing one unless the caller is an admin or
    // owns it.
    if (row.getColumn(0).getInt() == 0 && !admin && !owner) throw not_found("Book not found");
    const std::int64_t pages = row.getColumn(1).getInt64();
    // Others get min(page_count, preview_pages): 120 pages with a 10-page preview gives 10, and a
    // 500-page preview gives 120.
    return BookAccess{optional_text(row.getColumn(3)), pages, admin || owner ? pages : std::min(pages, row.getColumn(2).getInt64())};
}

}  // namespace quillmere::service
