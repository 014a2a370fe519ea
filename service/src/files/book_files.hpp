// The files of books and packages on disk: PDFs (checked and counted by the
// renderer in a child process), cover images and the cache name of a book.
// Nothing here knows the database; the domain records what is stored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmere::service {

/** The page count of a PDF file; 422 for a file that is not a readable PDF. */
std::int64_t checked_pdf_pages(const std::filesystem::path& pdf, const std::string& head);

/** Writes bytes to a new file; throws when the disk refuses. */
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

/** Removes a stored file if it is there; a missing file is no failure. */
void remove_stored(const std::filesystem::path& path);

/** The cache's name for a book. */
inline std::string page_cache_key(std::int64_t book_id) { return "b" + std::to_string(book_id); }

}  // namespace quillmere::service
