/*
 * Converts between UTF-8 and code points: decode_utf8 maps each well-formed sequence to its code
 * point and each broken byte to U+FFFD, encode_utf8 writes code points back through append, and
 * clean_utf8 runs both in turn to repair text and cut it to a byte limit on a character boundary.
 */
#include "utf8.hpp"

namespace quillmere::render::detail {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Picks 1 to 4 bytes by the value's size: U+20AC is below 0x10000, so it becomes E2 82 AC.
void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // A continuation byte or a lead of 0xF8 and up gives length 0, which is never valid.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && at + static_cast<std::size_t>(length) <= text.size();
        for (int i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are as broken as a bad byte.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && c >= smallest[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        out += valid ? c : replacement;
        // A broken sequence advances one byte, so E2 82 41 yields U+FFFD, U+FFFD, then A.
        at += valid ? static_cast<std::size_t>(length) : 1;
    }
    return out;
}

std::string encode_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t c : text) append(out, c);
    return out;
}

std::string clean_utf8(std::string_view text, std::size_t max_bytes) {
    std::string out;
    for (char32_t c : decode_utf8(text)) {
        std::string one;
        append(one, c);
        // Stops at the first character that would not fit, so the output never ends mid-sequence.
        if (out.size() + one.size() > max_bytes) break;
        out += one;
    }
    return out;
}

}  // namespace quillmere::render::detail
