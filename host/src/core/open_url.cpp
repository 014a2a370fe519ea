/*
 * Trims ASCII and Unicode white space from both ends of text, accepts only addresses with one of
 * four case-sensitive prefixes, and passes accepted ones to a launcher. Trimming drops one
 * white-space code point per step from either end until neither end starts with one;
 * `open_url_with_shell` reports a refused address through the same callback the launcher would
 * use.
 */
#include "core/open_url.hpp"

#include <array>

namespace quillmere {

namespace {

// Code points with the Unicode White_Space property, as UTF-8, beyond ASCII.
constexpr std::array<std::string_view, 19> unicode_spaces{
    "\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"};

// Covers space plus tab, line feed, vertical tab, form feed and carriage return.
bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/** Length of the white space at the start (or end) of `text`; 0 when there is none. */
std::size_t space_at_start(std::string_view text) {
    // An ASCII space is one byte; a Unicode space removes its whole UTF-8 sequence, so no sequence
    // is cut in half.
    if (!text.empty() && is_ascii_space(text.front())) return 1;
    for (std::string_view space : unicode_spaces)
        if (text.starts_with(space)) return space.size();
    return 0;
}

std::size_t space_at_end(std::string_view text) {
    if (!text.empty() && is_ascii_space(text.back())) return 1;
    for (std::string_view space : unicode_spaces)
        if (text.ends_with(space)) return space.size();
    return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    while (std::size_t n = space_at_start(text)) text.remove_prefix(n);
    while (std::size_t n = space_at_end(text)) text.remove_suffix(n);
    return text;
}

Expected<std::string, std::string> checked_open_url(std::string_view url) {
    const std::string_view trimmed = trim_white_space(url);
    if (trimmed.empty()) return unexpected(std::string("empty url"));
    for (std::string_view prefix : {"https://", "http://", "mailto:", "tel:"})
        if (trimmed.starts_with(prefix)) return std::string(trimmed);
    return unexpected("unsupported url scheme: " + std::string(trimmed));
}

void open_url_with_shell(std::string_view url, Launcher& launcher, LaunchDone done) {
    auto address = checked_open_url(url);
    // A refused address calls `done` at once, before this function returns, unlike a launch, whose
    // `done` runs later.
    if (!address) return done(unexpected(std::move(address.error())));
    launcher.launch(*address, std::move(done));
}

}  // namespace quillmere
