#include "util/search_text.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>

namespace quillmere::service {

namespace {

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};
using GlibText = std::unique_ptr<gchar, GFree>;

GlibText valid_utf8(std::string_view text) { return GlibText(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()))); }

/** A Latin letter with accents as its plain ASCII letter (ö → o, ç → c); any other character unchanged. */
gunichar without_accents(gunichar c) {
    const bool latin = (c >= 0x00C0 && c <= 0x024F) || (c >= 0x1E00 && c <= 0x1EFF);
    if (!latin) return c;
    gunichar parts[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
    const gsize count = g_unichar_fully_decompose(c, FALSE, parts, G_UNICHAR_MAX_DECOMPOSITION_LENGTH);
    return count > 1 && parts[0] < 0x80 ? parts[0] : c;
}

/** The character search uses in place of `c`, or 0 when search ignores it. */
gunichar searchable(gunichar c) {
    switch (c) {
        case 0x064A:  // Arabic yeh
        case 0x0649:  // alef maksura
            return 0x06CC;
        case 0x0643:  // Arabic kaf
            return 0x06A9;
        case 0x0640:  // tatweel only stretches a word
            return 0;
    }
    if (c >= 0x06F0 && c <= 0x06F9) return '0' + (c - 0x06F0);
    if (c >= 0x0660 && c <= 0x0669) return '0' + (c - 0x0660);
    switch (g_unichar_type(c)) {
        case G_UNICODE_NON_SPACING_MARK:  // harakat, accents left over
        case G_UNICODE_ENCLOSING_MARK:
        case G_UNICODE_FORMAT:  // zero-width non-joiner and joiner, direction marks, soft hyphen
            return 0;
        default:
            // Readers type Sjogren for Sjögren; Arabic-script letters keep their marks' meaning above.
            return without_accents(c);
    }
}

// ASCII without NUL is its own compatibility form and needs no repair; folding only lowers its letters.
bool plain_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; });
}

bool ascii_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string normalise_for_search(std::string_view text) {
    // Most of a book's words are plain ASCII: they skip glib's allocations.
    if (plain_ascii(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    const GlibText valid = valid_utf8(text);
    const GlibText composed(g_utf8_normalize(valid.get(), -1, G_NORMALIZE_NFKC));
    if (!composed) return "";
    const GlibText folded(g_utf8_casefold(composed.get(), -1));
    std::string out;
    out.reserve(text.size());
    for (const gchar* at = folded.get(); *at != '\0'; at = g_utf8_next_char(at)) {
        const gunichar c = searchable(g_utf8_get_char(at));
        if (c == 0) continue;
        char encoded[6];
        out.append(encoded, static_cast<std::size_t>(g_unichar_to_utf8(c, encoded)));
    }
    return out;
}

std::vector<std::string> search_tokens(std::string_view text) {
    const std::string normalised = normalise_for_search(text);
    std::vector<std::string> tokens;
    std::string token;
    for (const gchar* at = normalised.c_str(); *at != '\0';) {
        const gchar* next = g_utf8_next_char(at);
        // Letters and digits make tokens, as the search index's unicode61 tokenizer has it.
        const bool ascii = static_cast<unsigned char>(*at) < 0x80;
        if (ascii ? ascii_letter_or_digit(*at) : g_unichar_isalnum(g_utf8_get_char(at))) {
            token.append(at, static_cast<std::size_t>(next - at));
        } else if (!token.empty()) {
            tokens.push_back(std::move(token));
            token.clear();
        }
        at = next;
    }
    if (!token.empty()) tokens.push_back(std::move(token));
    return tokens;
}

std::size_t character_count(std::string_view text) {
    return static_cast<std::size_t>(g_utf8_strlen(valid_utf8(text).get(), -1));
}

}  // namespace quillmere::service
