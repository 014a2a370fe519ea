// Files that belong to records: a book's PDF, the covers of books and packages,
// and users' avatars. The file is put in place first and the record then points
// at it in one transaction; the old file goes only once the record has changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "domain/app.hpp"
#include "domain/users.hpp"
#include "files/uploads.hpp"

namespace quillmere::service {

/** The folder below the data folder where uploads wait until they are checked. */
std::filesystem::path upload_folder(const App& app);

/**
 * Stores an uploaded PDF as the book's file; answers its page count. 422 for a non-PDF or broken PDF.
 * The old file's text goes at once and the new file's is read in the background (TextIndexer).
 */
std::int64_t store_book_pdf(App& app, std::int64_t book_id, Upload& upload);

/** Stores PDF bytes made by the service itself (demo content). */
std::int64_t store_book_pdf_bytes(App& app, std::int64_t book_id, const std::vector<std::uint8_t>& bytes);

enum class CoverOwner { book, package };

/** Stores an uploaded image as the cover; answers its media path. 404 for an unknown owner. */
std::string store_cover(App& app, CoverOwner owner, std::int64_t id, Upload& upload);
std::string store_cover_bytes(App& app, CoverOwner owner, std::int64_t id, const std::vector<std::uint8_t>& jpeg);

/** Stores an uploaded image, decoded and written anew as a JPEG, as the user's avatar; answers the
 *  updated user. 422 for an image that does not decode or is too large (the old avatar stays). */
User store_avatar(App& app, const User& user, Upload& upload);

/** The stored PDF of a book, or nullopt when none was uploaded. */
std::optional<std::filesystem::path> book_pdf_path(App& app, SQLite::Database& c, std::int64_t book_id);

/** Makes the smaller sizes of stored covers that have none (covers kept from before sizes existed). */
void complete_cover_sizes(App& app);

/** Removes a book's or package's stored files after its record was deleted. */
void remove_book_files(App& app, const std::optional<std::string>& pdf, const std::optional<std::string>& cover);

}  // namespace quillmere::service
