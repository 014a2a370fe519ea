/*
 * Searches a book's extracted text and lists its chapters. search_terms splits what was typed into
 * words and quoted phrases, and search_expression turns them into an FTS5 query. search_book then
 * runs in one read snapshot: it checks access and the text status, asks matching_pages for
 * candidate pages up to the last readable page, and checks each candidate again word by word
 * against its stored tokens before building the snippet and highlight boxes. A page the index
 * matched but this second check rejects is left out of the hits but still counted in total.
 */
#include "domain/book_search.hpp"

#include <algorithm>

#include "domain/book_access.hpp"
#include "domain/book_text.hpp"
#include "util/errors.hpp"
#include "util/search_text.hpp"

namespace quillmere::service {

namespace {

// A snippet shows this many words, the first match fourth among them where the page allows.
constexpr std::size_t kSnippetWords = 12;
constexpr std::size_t kWordsBeforeMatch = 3;

/** Which of a page's words the terms match; empty when some term is not on the page. */
std::vector<bool> matched_words(const std::vector<PageToken>& tokens, std::size_t word_count, const std::vector<SearchTerm>& terms) {
    // One flag per word of the page; page tokens carry the index of the word they came from, so a
    // phrase spanning several tokens marks each of its words.
    std::vector<bool> matched(word_count, false);
    for (const SearchTerm& term : terms) {
        const std::size_t length = term.tokens.size();
        bool found = false;
        // Every occurrence is marked, not just the first, so the boxes cover each place the term
        // appears on the page.
        for (std::size_t start = 0; start + length <= tokens.size(); ++start) {
            bool equal = true;
            for (std::size_t offset = 0; equal && offset < length; ++offset) {
                const std::string_view have = tokens[start + offset].text;
                const std::string& want = term.tokens[offset];
                // The last token of a term finds every word it begins, as the index's prefix query does.
                equal = offset + 1 == length ? have.substr(0, want.size()) == want : have == want;
            }
            if (!equal) continue;
            for (std::size_t offset = 0; offset < length; ++offset) {
                const std::size_t word = tokens[start + offset].word;
                if (word >= word_count) return {};  // tokens and words out of step: nothing on this page is trusted
                matched[word] = true;
            }
            found = true;
        }
        // A page must hold every term, so a single missing term empties the result, which
        // search_book takes as no hit for that page.
        if (!found) return {};
    }
    return matched;
}

/** About twelve words around the first match, as runs of matching and other text. */
nlohmann::json snippet(const PageWords& words, const std::vector<bool>& matched) {
    // The index of the first matching word; callers pass a vector with at least one match.
    const auto first = static_cast<std::size_t>(std::find(matched.begin(), matched.end(), true) - matched.begin());
    // Example: with 50 words and the first match at 10, end is min(50, 7 + 12) = 19 and start is
    // 7, so words 7..18 show with the match fourth; with the match at 48, end is 50 and start is
    // 38.
    const std::size_t end = std::min(words.size(), std::max(first, kWordsBeforeMatch) - kWordsBeforeMatch + kSnippetWords);
    const std::size_t start = end > kSnippetWords ? end - kSnippetWords : 0;
    nlohmann::json segments = nlohmann::json::array();
    std::string text;
    bool in_match = false;
    // Joins consecutive parts with the same match flag into one run and starts a new segment only
    // when the flag changes.
    auto add = [&](std::string_view part, bool match) {
        if (match != in_match && !text.empty()) {
            segments.push_back({{"text", std::move(text)}, {"match", in_match}});
            text.clear();
        }
        in_match = match;
        text += part;
    };
    // An ellipsis marks words cut off before or after the window.
    if (start > 0) add("… ", false);
    for (std::size_t index = start; index < end; ++index) {
        // The space between two matching words belongs to the match, so a phrase shows as one.
        if (index > start) add(" ", matched[index - 1] && matched[index]);
        add(words.text(index), matched[index]);
    }
    if (end < words.size()) add(" …", false);
    // Flushes the last run, which add holds back until the flag changes.
    if (!text.empty()) segments.push_back({{"text", std::move(text)}, {"match", in_match}});
    return segments;
}

// One box per matched word, in word order, as the page fractions PageWords::box decodes.
nlohmann::json boxes_of(const PageWords& words, const std::vector<bool>& matched) {
    nlohmann::json boxes = nlohmann::json::array();
    for (std::size_t index = 0; index < words.size(); ++index) {
        if (!matched[index]) continue;
        const render::Box box = words.box(index);
        boxes.push_back({{"x", box.x}, {"y", box.y}, {"w", box.width}, {"h", box.height}});
    }
    return boxes;
}

}  // namespace

// Example: a "b c" d gives the terms [a], [b, c] and [d]; text before the first quote and after
// each closing quote is unquoted.
std::vector<SearchTerm> search_terms(std::string_view typed) {
    std::vector<SearchTerm> terms;
    bool quoted = false;
    std::size_t start = 0;
    // Using <= means the segment after the last quote, even an empty one, is handled; empty input
    // yields no terms.
    while (start <= typed.size()) {
        std::size_t end = typed.find('"', start);
        if (end == std::string_view::npos) end = typed.size();
        std::vector<std::string> tokens = search_tokens(typed.substr(start, end - start));
        // Unquoted text gives one term per token, and a quoted segment with no tokens adds
        // nothing.
        if (quoted && !tokens.empty()) {
            terms.push_back(SearchTerm{std::move(tokens)});
        } else {
            for (std::string& token : tokens) terms.push_back(SearchTerm{{std::move(token)}});
        }
        // Segments alternate between outside and inside quotes, since each one ends at a quote
        // character.
        quoted = !quoted;
        start = end + 1;
    }
    return terms;
}

std::string search_expression(const std::vector<SearchTerm>& terms) {
    std::string expression;
    for (const SearchTerm& term : terms) {
        std::string phrase;
        for (const std::string& token : term.tokens) {
            if (!phrase.empty()) phrase += ' ';
            // A double quote inside an FTS5 string is written twice.
            for (char c : token) phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
        }
        if (!expression.empty()) expression += ' ';
        // Terms separated by spaces must all match; the trailing * makes the last token of each
        // term a prefix.
        expression += '"' + phrase + "\"*";
    }
    return expression;
}

nlohmann::json search_book(App& app, const std::optional<User>& caller, std::int64_t book_id,
                           const std::optional<std::string>& typed, std::int64_t limit) {
    if (!typed) throw invalid("'q' is required");
    if (character_count(*typed) > kMaxSearchCharacters) throw invalid("'q' must be at most 200 characters");
    const std::vector<SearchTerm> terms = search_terms(*typed);
    return app.db().read([&](SQLite::Database& c) {
        // One read transaction: the count and the hits come from the same text, and the
        // page lookups share one lock instead of taking one each.
        SQLite::Transaction snapshot(c, SQLite::TransactionBehavior::DEFERRED);
        const BookAccess access = book_access(c, caller, book_id);
        nlohmann::json answer{{"query", *typed}, {"total", 0}, {"hits", nlohmann::json::array()}};
        const TextStatus status = text_status(c, book_id, access.pdf_name);
        if (status == TextStatus::pending) answer["pending"] = true;
        // Nothing is searched while the text is not ready, or when the input had no tokens at all,
        // such as only punctuation; total then stays 0.
        if (status != TextStatus::ready || terms.empty()) return answer;
        // The last readable page bounds the search, so pages beyond the caller's reach are neither
        // counted nor returned.
        const MatchingPages pages = matching_pages(c, book_id, search_expression(terms), access.readable_pages, limit);
        answer["total"] = pages.total;
        std::vector<std::int64_t> numbers;
        for (const MatchingPage& page : pages.first_pages) numbers.push_back(page.page_number);
        // page_words answers one entry per number in the same order, so words[index] belongs to
        // first_pages[index].
        const std::vector<PageWords> words = page_words(c, book_id, numbers);
        for (std::size_t index = 0; index < pages.first_pages.size(); ++index) {
            const std::vector<bool> matched =
                matched_words(page_tokens(pages.first_pages[index].search_text), words[index].size(), terms);
            if (matched.empty()) continue;
            answer["hits"].push_back({{"page_number", numbers[index]},
                                      {"snippet", snippet(words[index], matched)},
                                      {"boxes", boxes_of(words[index], matched)}});
        }
        return answer;
    });
}

nlohmann::json book_chapters(App& app, const std::optional<User>& caller, std::int64_t book_id) {
    return app.db().read([&](SQLite::Database& c) {
        const BookAccess access = book_access(c, caller, book_id);
        nlohmann::json chapters = nlohmann::json::array();
        const TextStatus status = text_status(c, book_id, access.pdf_name);
        for (const render::OutlineEntry& entry : book_outline(c, book_id))
            chapters.push_back({{"title", entry.title}, {"page_number", entry.page_number}, {"level", entry.level}});
        nlohmann::json answer{{"chapters", chapters}};
        if (status == TextStatus::pending) answer["pending"] = true;
        return answer;
    });
}

}  // namespace quillmere::service
