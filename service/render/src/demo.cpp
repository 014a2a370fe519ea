// Demo books and covers drawn with cairo: enough text, shapes and colour for
// the reader and the store to look like real content.
#include "render/demo.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "jpeg.hpp"

namespace quillmere::render {
namespace {

// Lets Surface call cairo_surface_destroy on every return path, including the early error return
// in demo_pdf.
struct SurfaceCloser {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextCloser {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceCloser>;
using Context = std::unique_ptr<cairo_t, ContextCloser>;

struct Colour {
    double red;
    double green;
    double blue;
};

// Splits 0xRRGGBB into channels from 0 to 1: 0x3366cc gives red 0x33/255 = 0.2, green 0x66/255 =
// 0.4 and blue 0xcc/255 = 0.8. Bits above 24 are dropped here, and both public functions reject
// such colours before calling this.
Colour colour_of(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

void set_colour(cairo_t* cr, Colour colour, double alpha = 1.0) {
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, alpha);
}

// cairo's write callback for the PDF stream. The closure is the Bytes that demo_pdf passed, each
// chunk is appended in the order cairo emits it, and success is always reported.
cairo_status_t append_to_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<Bytes*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Splits text into lines no wider than max_width at the current font.
std::vector<std::string> wrap(cairo_t* cr, const std::string& text, double max_width) {
    // Greedy fill measured with the font already selected on cr, so callers set face and size
    // before wrapping. A word that alone is wider than max_width still gets a line of its own, and
    // the empty words from runs of spaces are skipped.
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        std::string candidate = line.empty() ? word : line + " " + word;
        cairo_text_extents_t extents;
        cairo_text_extents(cr, candidate.c_str(), &extents);
        if (extents.x_advance > max_width && !line.empty()) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Draws one baseline per line, leading apart, and returns the baseline after the last one so
// callers can continue below it: three lines from y 95 with leading 14 return 137.
double draw_lines(cairo_t* cr, const std::vector<std::string>& lines, double x, double y,
                  double leading) {
    for (const std::string& line : lines) {
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, line.c_str());
        y += leading;
    }
    return y;
}

// draw_body_page picks entries by index modulo 4, so there must be at least four.
const char* const paragraphs[] = {
    "The enamel of a permanent tooth is the hardest tissue of the body. It is formed before "
    "eruption and cannot repair itself, so prevention and early care decide its fate.",
    "Dentine lies beneath the enamel and carries fine tubules towards the pulp. Exposed "
    "dentine explains the sharp, short pain that follows cold drinks or sweet food.",
    "A careful history, a clear radiograph and a gentle clinical examination come before any "
    "treatment plan. The plan is then explained to the patient in plain words.",
    "Local anaesthesia works best when the solution is placed close to the nerve and given "
    "time. Aspiration before injection avoids placing it inside a vessel.",
};

// Four pages to a chapter; the title page stands before the first.
int chapter_of(int page_number) { return (page_number + 3) / 4; }

// The upper 45% of the page is a band in the book colour. The title is set in white bold serif,
// wrapped 40 points from each side and starting at 20% of the height, and the page count sits
// below the band.
void draw_title_page(cairo_t* cr, std::string_view title, Colour colour, double width,
                     double height, int pages) {
    set_colour(cr, colour);
    cairo_rectangle(cr, 0, 0, width, height * 0.45);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 26);
    draw_lines(cr, wrap(cr, std::string(title), width - 80), 40, height * 0.2, 32);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    std::string note = "Demo edition - " + std::to_string(pages) + " pages";
    cairo_move_to(cr, 40, height * 0.55);
    cairo_show_text(cr, note.c_str());
}

// Top to bottom: a coloured heading with a rule, three paragraphs, a figure when room is left,
// then a footer with the title on the left and the page number on the right.
void draw_body_page(cairo_t* cr, std::string_view title, Colour colour, double width,
                    double height, int number) {
    const double margin = 40;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 15);
    set_colour(cr, colour);
    // Page 6 gives chapter_of(6) = 9 / 4 = 2, so "Chapter 2, page 6"; pages 2 to 5 are chapter 1.
    std::string heading = "Chapter " + std::to_string(chapter_of(number)) + ", page " +
                          std::to_string(number);
    cairo_move_to(cr, margin, 60);
    cairo_show_text(cr, heading.c_str());
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, margin, 68);
    cairo_line_to(cr, width - margin, 68);
    cairo_stroke(cr);

    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10.5);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    double y = 95;
    for (int i = 0; i < 3; ++i) {
        // The paragraphs start at number % 4 and take the next two cyclically, so neighbouring
        // pages differ. Each paragraph is followed by an extra 8 points of space.
        y = draw_lines(cr, wrap(cr, paragraphs[(number + i) % 4], width - 2 * margin), margin, y,
                       14) + 8;
    }

    // A figure: a tooth-like outline and a small bar chart, varied per page.
    double figure_top = y + 10;
    // The figure uses the space between the text and 70 points above the page bottom. It is drawn
    // only when more than 60 points remain.
    double figure_height = height - figure_top - 70;
    if (figure_height > 60) {
        set_colour(cr, colour, 0.12);
        cairo_rectangle(cr, margin, figure_top, width - 2 * margin, figure_height);
        cairo_fill(cr);
        set_colour(cr, colour);
        double centre_x = margin + (width - 2 * margin) * 0.3;
        double radius = std::min(figure_height, width) * 0.3;
        cairo_arc(cr, centre_x, figure_top + figure_height / 2, radius, 0, 6.2832);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        for (int bar = 0; bar < 5; ++bar) {
            // (number * 7 + bar * 3) % 5 lies in 0..4, giving 0.2 to 0.8 of the figure height. For
            // page 2, bar 0 gives 14 % 5 = 4, so 0.8, and bar 1 gives 17 % 5 = 2, so 0.5. Each bar
            // is drawn at 80% of that height, stands 10 points above the figure bottom, and is 16
            // wide with bars 22 apart.
            double bar_height = figure_height * (0.2 + 0.15 * ((number * 7 + bar * 3) % 5));
            cairo_rectangle(cr, margin + (width - 2 * margin) * 0.55 + bar * 22,
                            figure_top + figure_height - 10 - bar_height * 0.8, 16,
                            bar_height * 0.8);
            cairo_fill(cr);
        }
    }

    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 9);
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    cairo_move_to(cr, margin, height - 30);
    cairo_show_text(cr, std::string(title).c_str());
    std::string folio = std::to_string(number);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, folio.c_str(), &extents);
    cairo_move_to(cr, width - margin - extents.x_advance, height - 30);
    cairo_show_text(cr, folio.c_str());
}

}  // namespace

// Returns invalid_argument for a page count outside 1..2000 or a colour above 24 bits, and
// io_error when cairo reports a failure. Page 1 is the title page and every other page is a body
// page.
Result<Bytes> demo_pdf(std::string_view title, int pages, std::uint32_t colour) {
    if (pages < 1 || pages > 2000) return Error{ErrorKind::invalid_argument, "1 to 2000 pages"};
    if (colour > 0xffffff) return Error{ErrorKind::invalid_argument, "colour is 0xRRGGBB"};
    const double width = 420;  // A5 in points
    const double height = 595;
    Bytes pdf;
    {
        Surface surface(
            cairo_pdf_surface_create_for_stream(append_to_bytes, &pdf, width, height));
        Context cr(cairo_create(surface.get()));
        Colour tint = colour_of(colour);
        int chapter = 0;
        for (int number = 1; number <= pages; ++number) {
            // Each chapter heading is also an outline entry, so the demo books have chapters to list.
            if (number > 1 && chapter_of(number) != chapter) {
                chapter = chapter_of(number);
                const std::string name = "Chapter " + std::to_string(chapter);
                const std::string target = "page=" + std::to_string(number);
                cairo_pdf_surface_add_outline(surface.get(), CAIRO_PDF_OUTLINE_ROOT, name.c_str(), target.c_str(),
                                              static_cast<cairo_pdf_outline_flags_t>(0));
            }
            if (number == 1) {
                draw_title_page(cr.get(), title, tint, width, height, pages);
            } else {
                draw_body_page(cr.get(), title, tint, width, height, number);
            }
            cairo_show_page(cr.get());
        }
        // The context's status is read before the context is dropped, and it is dropped before the
        // surface is finished. Finishing writes the rest of the PDF through append_to_bytes, so
        // pdf is complete only afterwards; pdf is declared outside this block because the surface
        // writes into it.
        cairo_status_t status = cairo_status(cr.get());
        cr.reset();
        cairo_surface_finish(surface.get());
        // The surface's status is consulted only when the context had none, so the first error
        // found is the one reported.
        if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface.get());
        if (status != CAIRO_STATUS_SUCCESS) {
            return Error{ErrorKind::io_error, cairo_status_to_string(status)};
        }
    }
    return pdf;
}

Result<Bytes> demo_cover_jpeg(std::string_view title, std::uint32_t colour, int width) {
    if (width < 60 || width > 2000) return Error{ErrorKind::invalid_argument, "60 to 2000 wide"};
    if (colour > 0xffffff) return Error{ErrorKind::invalid_argument, "colour is 0xRRGGBB"};
    // Covers are 2:3. Width 200 gives height 300 and unit 2, so every position below scales with
    // the width.
    const int height = width * 3 / 2;
    // On a little-endian machine, RGB24 pixels lie in memory as blue, green, red and an unused
    // byte, which is the bgrx layout given to the encoder.
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    Context cr(cairo_create(surface.get()));
    Colour tint = colour_of(colour);
    double unit = width / 100.0;

    // A vertical gradient from the tint at the top to 55% of each channel at the bottom.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(shade, 0, tint.red, tint.green, tint.blue);
    cairo_pattern_add_color_stop_rgb(shade, 1, tint.red * 0.55, tint.green * 0.55,
                                     tint.blue * 0.55);
    cairo_set_source(cr.get(), shade);
    cairo_paint(cr.get());
    cairo_pattern_destroy(shade);

    cairo_set_source_rgba(cr.get(), 1, 1, 1, 0.18);
    cairo_arc(cr.get(), width * 0.8, height * 0.78, width * 0.45, 0, 6.2832);
    cairo_fill(cr.get());
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_rectangle(cr.get(), 8 * unit, 12 * unit, 20 * unit, 1.2 * unit);
    cairo_fill(cr.get());

    cairo_select_font_face(cr.get(), "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr.get(), 9 * unit);
    // The title is wrapped to 84 units, with its first baseline 26 units down and 11 units between
    // lines.
    draw_lines(cr.get(), wrap(cr.get(), std::string(title), 84 * unit), 8 * unit, 26 * unit,
               11 * unit);

    cairo_surface_flush(surface.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        return Error{ErrorKind::io_error, cairo_status_to_string(cairo_status(cr.get()))};
    }
    // Quality 88. The stride is taken from cairo because its rows may be padded.
    return detail::encode_jpeg(cairo_image_surface_get_data(surface.get()), width, height,
                               cairo_image_surface_get_stride(surface.get()),
                               detail::PixelLayout::bgrx, 88);
}

}  // namespace quillmere::render
