// JPEG encoding with libjpeg-turbo for page images and covers.
#pragma once

#include "render/pages.hpp"

namespace quillmere::render::detail {

enum class PixelLayout { bgr, bgrx };

// Encodes width x height pixels whose rows are `stride` bytes apart.
Result<Bytes> encode_jpeg(const std::uint8_t* pixels, int width, int height, int stride,
                          PixelLayout layout, int quality);

}  // namespace quillmere::render::detail
