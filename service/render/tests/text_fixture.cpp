/*
 * Builds a four-page A5 PDF with cairo and pango, for tests that need real, selectable text in
 * several scripts. Each page holds the lines of one searchable_book_pages entry, and the outline
 * follows searchable_book_outline. cairo streams the output through append_to_bytes into a Bytes
 * buffer, so no file is written. Both tables are function-local statics, built on first use and
 * returned by reference to every caller.
 */
#include "text_fixture.hpp"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <stdexcept>

namespace quillmere::render::testing {
namespace {

// cairo calls this for each chunk of output. The closure is the Bytes given when the surface was
// made, and returning success lets writing continue.
cairo_status_t append_to_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<Bytes*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

const std::vector<std::vector<std::string>>& searchable_book_pages() {
    static const std::vector<std::vector<std::string>> pages{
        // Latin letters with accents on the last line.
        {"Zirconia crowns resist chipping", "better than ENAMEL alone.", "The first page ends with plain words.",
         "Sjögren and Behçet named conditions."},
        // Persian letter forms, a non-joiner inside the first word, Persian digits; harakat on the last line.
        {"درمان دندان‌پزشکی کودکان در سال ۱۴۰۲ آغاز شد", "مَدرسه"},
        // The same script with Arabic yeh and kaf, Arabic-Indic digits.
        {"كتاب عربي يكي از ٢٠٢٤ است"},
        {"Crowns of zirconia last for years."},
    };
    return pages;
}

const std::vector<OutlineEntry>& searchable_book_outline() {
    static const std::vector<OutlineEntry> outline{
        {"Introduction", 1, 0},
        {"فصل دوم", 2, 0},
        {"Arabic letters", 3, 1},
        {"Closing", 4, 0},
    };
    return outline;
}

Bytes searchable_book_pdf() {
    Bytes pdf;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_to_bytes, &pdf, 420, 595);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    // Each inner vector becomes one page: its lines start 60 points down at x 40, 30 points apart,
    // and cairo_show_page closes the page.
    for (const std::vector<std::string>& lines : searchable_book_pages()) {
        double y = 60;
        for (const std::string& line : lines) {
            cairo_move_to(cr, 40, y);
            pango_layout_set_text(layout, line.c_str(), -1);
            pango_cairo_show_layout(cr, layout);
            y += 30;
        }
        cairo_show_page(cr);
    }
    // Outline entries name their parent by the id cairo gave it.
    std::vector<int> parents{CAIRO_PDF_OUTLINE_ROOT};
    for (const OutlineEntry& entry : searchable_book_outline()) {
        // After resizing to level + 1 items, back() is the newest entry one level up, or the root
        // for level 0. The third outline entry, at level 1, is therefore filed under the second.
        // Its own id is then pushed for deeper levels.
        parents.resize(static_cast<std::size_t>(entry.level) + 1);
        // "page=N" is cairo's link form for jumping to page N.
        const std::string target = "page=" + std::to_string(entry.page_number);
        parents.push_back(cairo_pdf_surface_add_outline(surface, parents.back(), entry.title.c_str(), target.c_str(),
                                                        CAIRO_PDF_OUTLINE_FLAG_OPEN));
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    // Finishing flushes the remaining output into pdf before the status is read. The surface is
    // destroyed before the throw, so the error path releases it too.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
    return pdf;
}

}  // namespace quillmere::render::testing
