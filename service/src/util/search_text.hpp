// Text as search compares it, the same for a book's words and for what a
// reader types: Persian and Arabic letter forms made one, digits of every kind
// made Latin, marks and joiners gone, case folded.
//
//   search_tokens("كتابِ Dental‌Care ۱۴۰۲") == {"کتاب", "dentalcare", "1402"}
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::service {

/**
 * The text in compatibility form (NFKC: presentation forms and ligatures become
 * plain letters), case folded, with Arabic yeh and alef maksura as Persian yeh,
 * Arabic kaf as Persian kaf, Persian and Arabic-Indic digits as 0-9, and without
 * combining marks (harakat), format characters (the zero-width non-joiner) or
 * tatweel. Broken UTF-8 is repaired first.
 */
std::string normalise_for_search(std::string_view text);

/** The runs of letters and digits of the normalised text, in order. */
std::vector<std::string> search_tokens(std::string_view text);

/** The number of characters (code points) in the text; a broken sequence counts as one. */
std::size_t character_count(std::string_view text);

}  // namespace quillmere::service
