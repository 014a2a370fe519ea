// From poppler's glyph runs to words in reading order. Poppler lists a line's
// runs left to right as drawn: a right-to-left word arrives with its letters
// reversed, often cut into one run per letter or at a zero-width non-joiner,
// and a right-to-left line with its words in reverse.
#include <algorithm>
#include <cmath>

#include "render/text.hpp"
#include "utf8.hpp"

namespace quillmere::render {
namespace {

// Runs closer than this (times the line's height) touch: parts of one word.
constexpr double touching_gap = 0.05;
// Runs poppler saw no space between join up to this gap.
constexpr double unspaced_gap = 0.15;

bool is_right_to_left_letter(char32_t c) {
    return (c >= 0x05D0 && c <= 0x05EA) ||                                  // Hebrew
           (c >= 0x0620 && c <= 0x064A) || (c >= 0x066E && c <= 0x06D3) ||  // Arabic, Persian
           c == 0x06D5 || c == 0x06EE || c == 0x06EF || (c >= 0x06FA && c <= 0x06FC) || c == 0x06FF ||
           (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||  // Arabic supplements
           (c >= 0xFB1D && c <= 0xFB4F) ||                                  // Hebrew presentation forms
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);    // Arabic presentation forms
}

// Letters of the left-to-right scripts a book may mix in: Latin, Greek, Cyrillic.
bool is_left_to_right_letter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) ||
           (c >= 0x0370 && c <= 0x052F) || (c >= 0x1E00 && c <= 0x1FFF) || (c >= 0xFB00 && c <= 0xFB06);
}

// Marks drawn over or under the letter before them.
bool is_combining_mark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05C7) || (c >= 0x0610 && c <= 0x061A) ||
           (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED) || (c >= 0x08D3 && c <= 0x08FF);
}

enum class Direction { neutral, left_to_right, right_to_left };

struct Letters {
    int right_to_left = 0;
    int left_to_right = 0;
};

Letters count_letters(std::u32string_view text) {
    Letters letters;
    for (char32_t c : text) {
        if (is_right_to_left_letter(c)) ++letters.right_to_left;
        else if (is_left_to_right_letter(c)) ++letters.left_to_right;
    }
    return letters;
}

// The characters in reverse, each letter keeping its marks after it.
std::u32string reversed_keeping_marks(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t end = text.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && is_combining_mark(text[start])) --start;
        out.append(text.substr(start, end - start));
        end = start;
    }
    return out;
}

struct VisualWord {
    std::u32string text;  // as drawn, left to right
    Box box;
    Direction direction = Direction::neutral;
};

Box united(const Box& a, const Box& b) {
    const double left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return Box{left, top, right - left, bottom - top};
}

double middle(const Box& box) { return box.y + box.height / 2; }

bool same_line(const TextBox& previous, const TextBox& next) {
    const double height = std::max(previous.box.height, next.box.height);
    // A run that starts left of where the previous one began opens a new line
    // (or column); one above or below it, too.
    return std::abs(middle(previous.box) - middle(next.box)) < height / 2 && next.box.x + next.box.width >= previous.box.x;
}

bool same_word(const TextBox& previous, const TextBox& next) {
    const double height = std::max(previous.box.height, next.box.height);
    const double gap = next.box.x - (previous.box.x + previous.box.width);
    return gap < touching_gap * height || (!previous.space_after && gap < unspaced_gap * height);
}

Direction direction_of(std::u32string_view text) {
    const Letters letters = count_letters(text);
    if (letters.right_to_left > 0) return Direction::right_to_left;
    return letters.left_to_right > 0 ? Direction::left_to_right : Direction::neutral;
}

// Reverses, in place, every run that starts and ends with a word of
// `direction` and holds nothing of the opposite direction (numbers and
// punctuation between two such words belong to the run).
void reverse_runs(std::vector<VisualWord>& words, Direction direction) {
    std::size_t at = 0;
    while (at < words.size()) {
        if (words[at].direction != direction) {
            ++at;
            continue;
        }
        std::size_t last = at;
        for (std::size_t next = at + 1; next < words.size(); ++next) {
            if (words[next].direction == direction) last = next;
            else if (words[next].direction != Direction::neutral) break;
        }
        std::reverse(words.begin() + static_cast<std::ptrdiff_t>(at), words.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        at = last + 1;
    }
}

void append_line(const std::vector<const TextBox*>& line, std::vector<Word>& out) {
    std::vector<VisualWord> words;
    Letters letters;
    for (std::size_t index = 0; index < line.size(); ++index) {
        const TextBox& run = *line[index];
        const std::u32string text = detail::decode_utf8(run.text);
        if (index > 0 && same_word(*line[index - 1], run)) {
            words.back().text += text;
            words.back().box = united(words.back().box, run.box);
        } else {
            words.push_back(VisualWord{text, run.box, Direction::neutral});
        }
        const Letters counted = count_letters(text);
        letters.right_to_left += counted.right_to_left;
        letters.left_to_right += counted.left_to_right;
    }
    for (VisualWord& word : words) {
        word.direction = direction_of(word.text);
        if (word.direction == Direction::right_to_left) word.text = reversed_keeping_marks(word.text);
    }
    if (letters.right_to_left > letters.left_to_right) {
        // A right-to-left line reads from its right end; left-to-right runs inside it keep their order.
        std::reverse(words.begin(), words.end());
        reverse_runs(words, Direction::left_to_right);
    } else {
        reverse_runs(words, Direction::right_to_left);
    }
    for (VisualWord& word : words) out.push_back(Word{detail::encode_utf8(word.text), word.box});
}

bool usable(const TextBox& run) {
    const Box& box = run.box;
    return !run.text.empty() && std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) &&
           std::isfinite(box.height) && box.width >= 0 && box.height > 0;
}

}  // namespace

std::vector<Word> words_in_reading_order(const std::vector<TextBox>& boxes) {
    std::vector<Word> words;
    std::vector<const TextBox*> line;
    for (const TextBox& run : boxes) {
        if (!usable(run)) continue;
        if (!line.empty() && !same_line(*line.back(), run)) {
            append_line(line, words);
            line.clear();
        }
        line.push_back(&run);
    }
    if (!line.empty()) append_line(line, words);
    return words;
}

}  // namespace quillmere::render
