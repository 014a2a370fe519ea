// Who may read which pages of a book: one rule for page images, search inside
// the book and its chapters. Owners and administrators read every page, anyone
// else (guests too) the preview; an unpublished book is hidden from all but
// its owners and administrators.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "domain/app.hpp"
#include "domain/users.hpp"

namespace quillmere::service {

struct BookAccess {
    std::optional<std::string> pdf_name;  // the stored PDF below books/, nullopt before any upload
    std::int64_t page_count = 0;
    std::int64_t readable_pages = 0;  // the caller may read pages 1..readable_pages
};

/** The caller's access to the book; 404 when there is no such book or it is hidden from the caller. */
BookAccess book_access(SQLite::Database& c, const std::optional<User>& caller, std::int64_t book_id);

}  // namespace quillmere::service
