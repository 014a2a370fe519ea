// Small UTF-8 helpers for text that comes out of PDFs: decoding that never
// fails (a broken sequence becomes U+FFFD), encoding, and cutting on a
// character boundary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::render::detail {

std::u32string decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view text);

// The text with every broken sequence replaced, at most max_bytes long,
// cut before a character that would not fit.
std::string clean_utf8(std::string_view text, std::size_t max_bytes);

}  // namespace quillmere::render::detail
