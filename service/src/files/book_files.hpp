// The files of books and packages: PDFs (checked and counted by the renderer in
// a child process), cover images, and the cache of rendered pages.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "domain/app.hpp"
#include "files/uploads.hpp"

namespace quillmere::service {

/** Stores an uploaded PDF as the book's file; answers its page count. 422 for a non-PDF or broken PDF. */
std::int64_t store_book_pdf(App& app, std::int64_t book_id, Upload& upload);

/** Stores PDF bytes made by the service itself (demo content). */
std::int64_t store_book_pdf_bytes(App& app, std::int64_t book_id, const std::vector<std::uint8_t>& bytes);

enum class CoverOwner { book, package };

/** Stores an uploaded image as the cover; answers its media path. */
std::string store_cover(App& app, CoverOwner owner, std::int64_t id, Upload& upload);
std::string store_cover_bytes(App& app, CoverOwner owner, std::int64_t id, const std::vector<std::uint8_t>& jpeg);

/** The stored PDF of a book, or nullopt when none was uploaded. */
std::optional<std::filesystem::path> book_pdf_path(App& app, SQLite::Database& c, std::int64_t book_id);

/** The cache's name for a book. */
inline std::string page_cache_key(std::int64_t book_id) { return "b" + std::to_string(book_id); }

}  // namespace quillmere::service
