// Images from outside (covers, avatars): read only by libvips' well-fuzzed
// loaders, and refused from their header alone when they declare more pixels
// than any real upload has, before a single pixel is decoded.
#pragma once

#include <vips/vips8>

#include <filesystem>
#include <functional>

namespace quillmere::service {

constexpr std::int64_t kMaxImagePixels = 40'000'000;

/**
 * Opens `path` and runs `use` on the image (decoding happens as `use` reads it).
 * 422 when the file is no image a safe loader reads, has more than
 * kMaxImagePixels pixels or fails to decode part way.
 */
void use_untrusted_image(const std::filesystem::path& path, const std::function<void(const vips::VImage&)>& use);

}  // namespace quillmere::service
