/*
 * Reads a PDF's outline with poppler-glib as a flat list in document order, each entry with its
 * depth. read_outline opens the file by URI and hands the top-level iterator to one OutlineWalk,
 * which recurses level by level and shares its visit and kept counters across the whole walk. Each
 * kept entry has a one-line title and a page inside the document, either its own or borrowed from
 * below; an entry with neither is dropped together with its subtree. A PDF without an outline
 * gives an empty list.
 */
#include "outline.hpp"

#include <glib/poppler.h>

#include <memory>

#include "utf8.hpp"

namespace quillmere::render::detail {
namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct IterFree {
    void operator()(PopplerIndexIter* iter) const { poppler_index_iter_free(iter); }
};
struct ActionFree {
    void operator()(PopplerAction* action) const { poppler_action_free(action); }
};
struct DestFree {
    void operator()(PopplerDest* dest) const { poppler_dest_free(dest); }
};
using GlibDocument = std::unique_ptr<PopplerDocument, GObjectUnref>;
using Iter = std::unique_ptr<PopplerIndexIter, IterFree>;
using Action = std::unique_ptr<PopplerAction, ActionFree>;
using Dest = std::unique_ptr<PopplerDest, DestFree>;

// Entries visited (not only kept): a hostile outline may loop through entries without pages.
constexpr int max_visits = 50'000;

class OutlineWalk {
public:
    explicit OutlineWalk(PopplerDocument* document)
        : document_(document), pages_(poppler_document_get_n_pages(document)) {}

    // The entries at `iter` and below, `level` deep, in document order.
    std::vector<OutlineEntry> walk(PopplerIndexIter* iter, int level) {
        std::vector<OutlineEntry> entries;
        do {
            // Both counters cover the whole walk, so the bounds apply to the outline as a whole.
            // Breaking here drops the rest of this level.
            if (++visits_ > max_visits || kept_ >= max_outline_entries) break;
            Action action(poppler_index_iter_get_action(iter));
            OutlineEntry entry{title_of(action.get()), page_of(action.get()), level};
            std::vector<OutlineEntry> below;
            // Levels 0 to 15 are read; deeper entries are never visited.
            if (level + 1 < max_outline_depth) {
                if (Iter child{poppler_index_iter_get_child(iter)}) below = walk(child.get(), level + 1);
            }
            // For example, a part with no target whose first kept child leads to page 12 takes
            // page 12.
            if (entry.page_number == 0 && !below.empty()) entry.page_number = below.front().page_number;
            // continue jumps to the while condition, so the next sibling is still read. The
            // dropped entry's subtree goes with it.
            if (entry.page_number == 0) continue;
            ++kept_;
            entries.push_back(std::move(entry));
            entries.insert(entries.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
        } while (poppler_index_iter_next(iter));
        return entries;
    }

private:
    static std::string title_of(const PopplerAction* action) {
        if (action == nullptr || action->any.title == nullptr) return "";
        std::string title = clean_utf8(action->any.title, max_title_bytes);
        // Titles are shown on one line: line breaks and tabs become spaces.
        for (char& c : title)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        const auto first = title.find_first_not_of(' ');
        if (first == std::string::npos) return "";
        return title.substr(first, title.find_last_not_of(' ') - first + 1);
    }

    int page_of(const PopplerAction* action) const {
        // Only go-to destinations inside this document yield a page; 0 means none.
        if (action == nullptr || action->type != POPPLER_ACTION_GOTO_DEST || action->goto_dest.dest == nullptr) return 0;
        const PopplerDest* dest = action->goto_dest.dest;
        int page = dest->page_num;
        if (dest->type == POPPLER_DEST_NAMED) {
            Dest named(dest->named_dest ? poppler_document_find_dest(document_, dest->named_dest) : nullptr);
            page = named ? named->page_num : 0;
        }
        // Pages are 1-based, and a page beyond the document counts as none.
        return page >= 1 && page <= pages_ ? page : 0;
    }

    PopplerDocument* document_;
    int pages_;
    int visits_ = 0;
    int kept_ = 0;
};

}  // namespace

Result<std::vector<OutlineEntry>> read_outline(const std::string& pdf) {
    GError* error = nullptr;
    // g_filename_to_uri accepts only absolute paths, so a relative path ends as invalid_argument.
    gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, &error);
    if (uri == nullptr) {
        g_clear_error(&error);
        return Error{ErrorKind::invalid_argument, "the PDF path is not usable"};
    }
    GlibDocument document(poppler_document_new_from_file(uri, nullptr, &error));
    g_free(uri);
    if (!document) {
        g_clear_error(&error);
        return Error{ErrorKind::not_pdf, "not a readable PDF"};
    }
    Iter top(poppler_index_iter_new(document.get()));
    if (!top) return std::vector<OutlineEntry>{};
    std::vector<OutlineEntry> entries = OutlineWalk(document.get()).walk(top.get(), 0);
    // A parent is counted after its subtree, so ancestors still open when the bound was reached
    // can push the count past it. The cut keeps the first entries in document order.
    if (entries.size() > static_cast<std::size_t>(max_outline_entries)) entries.resize(max_outline_entries);
    return entries;
}

}  // namespace quillmere::render::detail
