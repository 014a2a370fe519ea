// Cover images in the sizes the interface shows: the uploaded file as it came,
// and two smaller JPEGs made once at upload (about 200 px wide for cards and
// lists, about 600 px for detail pages), stored beside it.
//
//   write_cover_files(upload.path(), covers, "b12-x7.png");   // b12-x7.png, b12-x7-sm.jpg, b12-x7-md.jpg
#pragma once

#include <filesystem>
#include <string>

namespace quillmere::service {

enum class CoverSize { full, medium, small };

constexpr int kSmallCoverWidth = 200;
constexpr int kMediumCoverWidth = 600;

/** The stored name of one size of the cover stored as `name`. */
std::string cover_file_name(const std::string& name, CoverSize size);

/**
 * Decodes `source`, writes the two smaller sizes and moves `source` into `folder`
 * under `name`. 422 when the image does not decode or is implausibly large;
 * nothing is left behind on failure.
 */
void write_cover_files(const std::filesystem::path& source, const std::filesystem::path& folder, const std::string& name);

/** Writes the smaller sizes of a cover already stored as `name` in `folder`, when they are missing. */
void complete_cover_sizes(const std::filesystem::path& folder, const std::string& name);

/** Removes every size of a stored cover. */
void remove_cover_files(const std::filesystem::path& folder, const std::string& name);

}  // namespace quillmere::service
