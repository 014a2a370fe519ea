// Page text and outline jobs: poppler reads the PDF inside a worker (see
// worker.hpp), and the answer crosses the channel in the layout of wire.hpp,
// where the service checks it before believing any of it.
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <system_error>

#include "document.hpp"
#include "open_pdf.hpp"
#include "outline.hpp"
#include "render/text.hpp"
#include "utf8.hpp"
#include "wire.hpp"
#include "worker.hpp"

namespace quillmere::render {
namespace {

using detail::ByteReader;
using detail::ByteWriter;
using detail::Job;

// Bytes of one word on the wire besides its text: four floats and the text's length.
constexpr std::size_t word_frame_bytes = 5 * 4;
// Bytes of one outline entry besides its title: level, page number and the title's length, each a
// u32; read_outline_answer passes it to count() as each entry's least size.
constexpr std::size_t outline_frame_bytes = 3 * 4;
constexpr int max_pages_per_job = 10'000;

// True when the box overlaps the page at all; the strict comparisons drop a box that only touches
// an edge. For x -0.2 and width 0.3 the right edge is 0.1, so it is kept and clamped to x 0, width
// 0.1.
bool inside_page(const Box& box) {
    return box.x < 1 && box.y < 1 && box.x + box.width > 0 && box.y + box.height > 0;
}

// The part of the box on the page, as fractions.
Box clamped(const Box& box) {
    const double left = std::clamp(box.x, 0.0, 1.0), top = std::clamp(box.y, 0.0, 1.0);
    const double right = std::clamp(box.x + box.width, 0.0, 1.0), bottom = std::clamp(box.y + box.height, 0.0, 1.0);
    return Box{left, top, right - left, bottom - top};
}

// Poppler's UTF-16 as UTF-8, without a trip through iconv; a lone surrogate becomes U+FFFD.
std::string utf8_of(const poppler::ustring& text) {
    std::u32string characters;
    characters.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char32_t unit = text[at];
        // A high surrogate followed by a low one makes one code point: 0xD83D 0xDE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600, and both units are consumed.
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
            characters += 0x10000 + ((unit - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            ++at;
        } else {
            // A high surrogate at the end or before a non-low unit, and any low surrogate met on
            // its own, becomes U+FFFD, so the characters passed on hold no surrogate.
            characters += unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : unit;
        }
    }
    return detail::encode_utf8(characters);
}

// Runs in the worker.
std::vector<Word> words_of(poppler::page& page) {
    // Poppler measures the boxes on the page as shown (its rotation applied),
    // from the crop box's top-left corner, in points.
    const poppler::rectf crop = page.page_rect(poppler::crop_box);
    double width = crop.width(), height = crop.height();
    const auto orientation = page.orientation();
    // The crop box is the unrotated page, so for a quarter-turned page its sides are swapped to
    // match the shown boxes.
    if (orientation == poppler::page::landscape || orientation == poppler::page::seascape) std::swap(width, height);
    // A degenerate or unmeasurable page yields no words rather than dividing by zero or by a
    // non-finite size.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1) return {};

    std::vector<TextBox> runs;
    for (const poppler::text_box& run : page.text_list()) {
        const poppler::rectf box = run.bbox();
        runs.push_back(TextBox{utf8_of(run.text()), Box{box.x(), box.y(), box.width(), box.height()}, run.has_space_after()});
    }
    std::vector<Word> words;
    for (Word& word : words_in_reading_order(runs)) {
        // Points become fractions of the shown page: a word at x 306 on a page 612 points wide
        // gets x 0.5.
        const Box box{word.box.x / width, word.box.y / height, word.box.width / width, word.box.height / height};
        if (!inside_page(box)) continue;
        // Text is cut to max_word_bytes here because read_page_text refuses any longer text.
        words.push_back(Word{detail::clean_utf8(word.text, max_word_bytes), clamped(box)});
        if (words.size() == static_cast<std::size_t>(max_words_per_page)) break;
    }
    return words;
}

Result<Bytes> page_text_in_worker(const Job& job) {
    Result<poppler::document*> document = detail::kept_pdf().open(job.pdf);
    if (!document) return document.error();
    // Pages past the document's end are left out: pages 5..9 of a 6-page document send 2 pages,
    // and a start past the end sends a count of 0.
    const int last = std::min(job.last_page, document.value()->pages());
    ByteWriter out;
    out.u32(static_cast<std::uint32_t>(std::max(0, last - job.page + 1)));
    for (int number = job.page; number <= last; ++number) {
        // create_page counts from 0; a page poppler cannot create is still sent, with no words, so
        // each asked page within the document appears.
        std::unique_ptr<poppler::page> page(document.value()->create_page(number - 1));
        const std::vector<Word> words = page ? words_of(*page) : std::vector<Word>{};
        out.u32(static_cast<std::uint32_t>(number));
        out.u32(static_cast<std::uint32_t>(words.size()));
        for (const Word& word : words) {
            // Four floats in the order fraction() reads them, then the text as its length and
            // bytes.
            for (double value : {word.box.x, word.box.y, word.box.width, word.box.height}) out.f32(static_cast<float>(value));
            out.text(word.text);
        }
    }
    return out.take();
}

Result<Bytes> outline_in_worker(const Job& job) {
    Result<std::vector<OutlineEntry>> entries = detail::read_outline(job.pdf);
    if (!entries) return entries.error();
    ByteWriter out;
    out.u32(static_cast<std::uint32_t>(entries.value().size()));
    for (const OutlineEntry& entry : entries.value()) {
        out.u32(static_cast<std::uint32_t>(entry.level));
        out.u32(static_cast<std::uint32_t>(entry.page_number));
        out.text(entry.title);
    }
    return out.take();
}

Result<Bytes> run_text_job(const Job& job) {
    // The same function runs in the parent and the forked worker; it picks the job by kind.
    if (job.kind == Job::Kind::outline) return outline_in_worker(job);
    if (job.kind == Job::Kind::page_text) return page_text_in_worker(job);
    return Error{ErrorKind::invalid_argument, "not a text job"};
}

// Any malformed answer is reported as crashed, since the worker that wrote it cannot be believed.
Error malformed() { return Error{ErrorKind::crashed, "the text reader's answer is malformed"}; }

// A fraction from the worker; NaN for anything outside 0..1 (the caller refuses it).
double fraction(ByteReader& in) {
    const double value = in.f32();
    return value >= 0 && value <= 1 ? value : std::nan("");
}

Result<std::vector<PageText>> read_page_text(const Bytes& answer, int first_page, int last_page) {
    ByteReader in(answer);
    // Each page takes at least 8 bytes (its number and word count), so a count that could not fit
    // in what is left reads as 0 and breaks the reader.
    const std::uint32_t pages = in.count(2 * 4);
    if (pages > static_cast<std::uint32_t>(last_page - first_page + 1)) return malformed();
    std::vector<PageText> result;
    for (std::uint32_t index = 0; index < pages && !in.broken(); ++index) {
        PageText page;
        page.page_number = static_cast<int>(in.u32());
        const std::uint32_t words = in.count(word_frame_bytes);
        // A page number outside the asked range or a word count past the cap refuses the whole
        // answer.
        if (page.page_number < first_page || page.page_number > last_page || words > max_words_per_page) return malformed();
        for (std::uint32_t word = 0; word < words && !in.broken(); ++word) {
            Box box;
            // The comma operator reads the four floats left to right, in the order the worker
            // wrote them.
            box.x = fraction(in), box.y = fraction(in), box.width = fraction(in), box.height = fraction(in);
            std::string text = in.text(max_word_bytes);
            // Any NaN from fraction() makes the sum NaN, so one bad coordinate refuses the whole
            // answer.
            if (!std::isfinite(box.x + box.y + box.width + box.height)) return malformed();
            page.words.push_back(Word{detail::clean_utf8(text, max_word_bytes), box});
        }
        result.push_back(std::move(page));
    }
    if (!in.complete()) return malformed();
    return result;
}

Result<std::vector<OutlineEntry>> read_outline_answer(const Bytes& answer) {
    ByteReader in(answer);
    const std::uint32_t count = in.count(outline_frame_bytes);
    if (count > static_cast<std::uint32_t>(max_outline_entries)) return malformed();
    std::vector<OutlineEntry> entries;
    for (std::uint32_t index = 0; index < count && !in.broken(); ++index) {
        const std::uint32_t level = in.u32();
        const std::uint32_t page = in.u32();
        std::string title = in.text(max_title_bytes);
        // The page is checked against INT32_MAX so the cast to int below stays positive.
        if (level >= static_cast<std::uint32_t>(max_outline_depth) || page < 1 || page > INT32_MAX) return malformed();
        entries.push_back(OutlineEntry{detail::clean_utf8(title, max_title_bytes), static_cast<int>(page), static_cast<int>(level)});
    }
    if (!in.complete()) return malformed();
    return entries;
}

}  // namespace

Result<std::vector<PageText>> extract_page_text(const std::filesystem::path& pdf, int first_page, int last_page,
                                                const Limits& limits) {
    if (first_page < 1 || last_page < first_page || last_page - first_page >= max_pages_per_job) {
        return Error{ErrorKind::invalid_argument, "pages must be a range of 1 to 10000 pages from page 1 on"};
    }
    if (Result<bool> present = detail::pdf_file_present(pdf); !present) return present.error();
    Job job;
    job.kind = Job::Kind::page_text;
    job.pdf = pdf.string();
    job.page = first_page;
    job.last_page = last_page;
    Result<Bytes> answer = detail::run_in_worker(job, limits, run_text_job);
    if (!answer) return answer.error();
    return read_page_text(answer.value(), first_page, last_page);
}

Result<std::vector<OutlineEntry>> extract_outline(const std::filesystem::path& pdf, const Limits& limits) {
    if (Result<bool> present = detail::pdf_file_present(pdf); !present) return present.error();
    Job job;
    job.kind = Job::Kind::outline;
    // poppler-glib opens a file by its URI, which only an absolute path has.
    std::error_code error;
    job.pdf = std::filesystem::absolute(pdf, error).string();
    Result<Bytes> answer = detail::run_in_worker(job, limits, run_text_job);
    if (!answer) return answer.error();
    return read_outline_answer(answer.value());
}

}  // namespace quillmere::render
