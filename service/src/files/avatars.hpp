// Users' avatars: never stored as sent. The upload is decoded and written anew
// as a JPEG of at most kAvatarSize px a side, which also drops its metadata
// (camera, GPS position) and anything hidden after the image data.
#pragma once

#include <filesystem>

namespace quillmere::service {

constexpr int kAvatarSize = 512;

/** Writes the avatar made from the image `source` to `target`; 422 as for covers, and nothing is left on failure. */
void write_avatar_file(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace quillmere::service
