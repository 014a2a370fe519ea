// Page count and page rendering with poppler-cpp, each inside a limited child
// process (see sandbox.hpp); the child also encodes the JPEG.
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "document.hpp"
#include "jpeg.hpp"
#include "open_pdf.hpp"
#include "render/demo.hpp"
#include "render/pages.hpp"
#include "worker.hpp"

namespace quillmere::render {

// Maps each ErrorKind to its name; a value outside the listed cases, such as an integer cast to
// the enum, falls through to "unknown".
std::string_view to_string(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::invalid_argument: return "invalid_argument";
        case ErrorKind::file_missing: return "file_missing";
        case ErrorKind::not_pdf: return "not_pdf";
        case ErrorKind::page_out_of_range: return "page_out_of_range";
        case ErrorKind::timed_out: return "timed_out";
        case ErrorKind::out_of_memory: return "out_of_memory";
        case ErrorKind::crashed: return "crashed";
        case ErrorKind::io_error: return "io_error";
    }
    return "unknown";
}

// PageSize::thumb gives thumb_width, and every other size gives reading_width.
int width_of(PageSize size) { return size == PageSize::thumb ? thumb_width : reading_width; }

bool is_reading_width(int width) {
    return std::find(reading_widths.begin(), reading_widths.end(), width) != reading_widths.end();
}

bool is_tile_width(int width) {
    return std::find(tile_widths.begin(), tile_widths.end(), width) != tile_widths.end();
}

// Points are 1/72 inch, so the dpi returned is scale * 72. Scale starts at width / width_points,
// shrinks so the height fits max_height, then shrinks by the square root of the excess area so
// width times height stays within max_pixels. Example: a 612 x 792 point page asked at 1224 px
// gets scale 2, which gives 1224 x 1584 px at 144 dpi if neither cap applies.
PageGeometry fit_page(double width_points, double height_points, int width) {
    double scale = width / width_points;
    if (height_points * scale > max_height) scale = max_height / height_points;
    double pixels = width_points * scale * height_points * scale;
    if (pixels > static_cast<double>(max_pixels)) {
        scale *= std::sqrt(static_cast<double>(max_pixels) / pixels);
    }
    // Flooring can give 0 for a very thin page, so the clamp keeps each side at least 1 px and no
    // larger than the maximum.
    int fitted_width = std::clamp(static_cast<int>(std::floor(width_points * scale)), 1, max_width);
    int fitted_height =
        std::clamp(static_cast<int>(std::floor(height_points * scale)), 1, max_height);
    return PageGeometry{fitted_width, fitted_height, scale * 72.0};
}

namespace {

using detail::Document;
using detail::open_document;

// Fresh memory is the child's largest cost after the render itself: every
// buffer it touches faults page by page. Growing the heap once, on huge pages
// where the system allows them, and filling its page tables in one call lets
// the bitmap, its copy and the JPEG buffer reuse that memory cheaply.
void reserve_heap(std::size_t bytes) {
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // With the mmap threshold raised to 32 MiB, this block comes from the heap, and the 1 GiB trim
    // threshold keeps it there after the free below. If malloc fails, nothing is reserved and
    // rendering goes on.
    void* block = std::malloc(bytes);
    if (block == nullptr) return;
    constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // Rounds the start up and the end down to 2 MiB boundaries, so only whole huge pages inside
    // the block are advised. Example: a 6 MiB block at 3 MiB gives the range 4 to 8 MiB; a block
    // that spans no whole 2 MiB range is skipped.
    const auto huge_begin = (start + huge_page - 1) & ~(huge_page - 1);
    const auto huge_end = (start + bytes) & ~(huge_page - 1);
    if (huge_end > huge_begin) {
        ::madvise(reinterpret_cast<void*>(huge_begin), huge_end - huge_begin, MADV_HUGEPAGE);
    }
    // The same rounding at the base page size, so the populate call only touches pages that lie
    // wholly inside the block.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (start + page - 1) & ~(page - 1);
    const auto end = (start + bytes) & ~(page - 1);
    // Any failure of either madvise is ignored, because the reservation only affects speed.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    // The memory goes back to malloc's free lists rather than to the system, ready for the
    // render's buffers.
    std::free(block);
}

// A page opened for rendering, with its size in points as it will come out:
// the renderer applies the page's own rotation.
// The document stays open in the worker for the next job (see open_pdf.hpp).
struct OpenPage {
    // Owned here; the document that made it is owned by kept_pdf, not by this struct.
    std::unique_ptr<poppler::page> page;
    // Already swapped for a quarter-turn rotation, so this is the width of the rendered image.
    double width_points = 0;
    double height_points = 0;
};

// page_number is 1-based. Only the upper bound is checked here, because the public entry points
// reject numbers below 1 before a worker starts.
Result<OpenPage> open_page(const std::filesystem::path& pdf, int page_number) {
    Result<poppler::document*> document = detail::kept_pdf().open(pdf.string());
    if (!document) return document.error();
    OpenPage opened;
    int pages = document.value()->pages();
    if (page_number > pages) {
        return Error{ErrorKind::page_out_of_range,
                     "page " + std::to_string(page_number) + " of " + std::to_string(pages)};
    }
    // poppler counts pages from 0.
    opened.page.reset(document.value()->create_page(page_number - 1));
    if (!opened.page) return Error{ErrorKind::not_pdf, "the page cannot be read"};

    // The crop box is the part of the page that is shown, so this is the size that gets rendered.
    poppler::rectf box = opened.page->page_rect(poppler::crop_box);
    opened.width_points = box.width();
    opened.height_points = box.height();
    auto orientation = opened.page->orientation();
    // Landscape and seascape are quarter turns, so the page comes out with its sides exchanged.
    if (orientation == poppler::page::landscape || orientation == poppler::page::seascape) {
        std::swap(opened.width_points, opened.height_points);
    }
    // A NaN, infinite or sub-point size would make fit_page's division or scale meaningless, so
    // the page is refused as unreadable.
    if (!std::isfinite(opened.width_points) || !std::isfinite(opened.height_points) ||
        opened.width_points < 1 || opened.height_points < 1) {
        return Error{ErrorKind::not_pdf, "the page has no usable size"};
    }
    return opened;
}

// Renders the region at (x, y), width x height pixels, of the page drawn at
// `dpi`, and encodes it; only the region's bitmap is allocated.
Result<Bytes> render_region(const poppler::page& page, double dpi, int x, int y, int width,
                            int height, int quality) {
    // The bitmap, poppler-cpp's copy of it and the encoder's output buffer.
    auto image_bytes = static_cast<std::size_t>(width) * height * 3;
    // Reserves only when the three buffers total under 24 MiB, so the reservation with its 4 MiB
    // margin stays below the 32 MiB mmap threshold. Example: a 1000 x 1000 region takes 3,000,000
    // bytes per buffer, 9,000,000 in all, so about 13 MB is reserved.
    if (image_bytes * 3 < (std::size_t{24} << 20)) {
        reserve_heap(image_bytes * 3 + (std::size_t{4} << 20));
    }

    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    // BGR output matches the PixelLayout::bgr passed to the encoder below.
    renderer.set_image_format(poppler::image::format_bgr24);
    // Renders only the width x height rectangle at (x, y) of the page drawn at this dpi.
    poppler::image image = renderer.render_page(&page, dpi, dpi, x, y, width, height);
    // An invalid or empty image is reported as crashed, the same kind a dead worker yields.
    if (!image.is_valid() || image.width() < 1 || image.height() < 1) {
        return Error{ErrorKind::crashed, "the page could not be rendered"};
    }
    // Rows can be padded, so the real stride goes to the encoder instead of width * 3.
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(image.const_data());
    return detail::encode_jpeg(pixels, image.width(), image.height(), image.bytes_per_row(),
                               detail::PixelLayout::bgr, quality);
}

Result<Bytes> render_in_worker(const std::filesystem::path& pdf, int page_number, int width,
                               int quality) {
    Result<OpenPage> opened = open_page(pdf, page_number);
    if (!opened) return opened.error();
    const OpenPage& page = opened.value();
    PageGeometry geometry = fit_page(page.width_points, page.height_points, width);
    // A whole page is the region at (0, 0) with the fitted size, so the height and pixel caps of
    // fit_page apply.
    return render_region(*page.page, geometry.dpi, 0, 0, geometry.width, geometry.height, quality);
}

// Used in error messages, for example "tile 2,1 at 4960 px".
std::string tile_name(const TileAt& tile) {
    return "tile " + std::to_string(tile.column) + "," + std::to_string(tile.row) + " at " +
           std::to_string(tile.width) + " px";
}

Result<Bytes> render_tile_in_worker(const std::filesystem::path& pdf, int page_number,
                                    const TileAt& tile, int quality) {
    Result<OpenPage> opened = open_page(pdf, page_number);
    if (!opened) return opened.error();
    const OpenPage& page = opened.value();
    // The width is exact and the height follows it unshrunk, so a tile lies
    // where the reader expects it from the width alone.
    const double scale = tile.width / page.width_points;
    // Example: a 612 x 792 point page at 4960 px gives scale 8.1046 and a height of floor(6418.8)
    // = 6418 px; the max keeps it at least 1.
    const double height = std::max(1.0, std::floor(page.height_points * scale));
    if (height > max_tiled_height) {
        return Error{ErrorKind::page_out_of_range, "the page is too tall to tile"};
    }
    const auto page_height = static_cast<int>(height);
    // Computed in 64 bits so that a large column or row times tile_size cannot overflow int.
    const std::int64_t x = std::int64_t{tile.column} * tile_size;
    const std::int64_t y = std::int64_t{tile.row} * tile_size;
    // A tile is outside only if its top-left corner is past the page; tiles that overlap the right
    // or bottom edge are kept and trimmed below.
    if (x >= tile.width || y >= page_height) {
        const std::string page_size =
            std::to_string(tile.width) + " x " + std::to_string(page_height) + " px";
        return Error{ErrorKind::page_out_of_range,
                     tile_name(tile) + " is outside the page of " + page_size};
    }
    const int left = static_cast<int>(x), top = static_cast<int>(y);
    // Edge tiles get only what remains of the page, so their width or height can be less than
    // tile_size.
    return render_region(*page.page, scale * 72.0, left, top,
                         std::min(tile_size, tile.width - left),
                         std::min(tile_size, page_height - top), quality);
}

// Uses open_document, not the kept document. The count is packed as 4 bytes in host order, and
// pdf_page_count unpacks it the same way.
Result<Bytes> count_pages(const std::filesystem::path& pdf) {
    Result<Document> document = open_document(pdf);
    if (!document) return document.error();
    std::int32_t pages = document.value()->pages();
    Bytes bytes(sizeof pages);
    std::memcpy(bytes.data(), &pages, sizeof pages);
    return bytes;
}

// Runs inside a worker process.
Result<Bytes> run_job(const detail::Job& job) {
    // Any kind other than page_count and tile falls through to a whole-page render.
    if (job.kind == detail::Job::Kind::page_count) return count_pages(job.pdf);
    if (job.kind == detail::Job::Kind::tile) {
        return render_tile_in_worker(job.pdf, job.page, TileAt{job.width, job.column, job.row},
                                     job.quality);
    }
    return render_in_worker(job.pdf, job.page, job.width, job.quality);
}

}  // namespace

// Builds a two-page demo PDF, opens it from memory and renders each page at 36 dpi in this
// process. It returns empty Bytes on success.
Result<Bytes> warm_up() {
    Result<Bytes> pdf = demo_pdf("Warm up", 2, 0x808080);
    if (!pdf) return pdf.error();
    detail::silence_poppler();
    // poppler-cpp drops its global settings when the last document closes, so
    // this one stays open for the life of the process.
    static std::vector<char> data(pdf.value().begin(), pdf.value().end());
    static Document document(poppler::document::load_from_data(&data));
    if (!document) return Error{ErrorKind::io_error, "poppler cannot open its warm-up page"};
    for (int index = 0; index < document->pages(); ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        poppler::page_renderer renderer;
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
        renderer.set_image_format(poppler::image::format_bgr24);
        poppler::image image = renderer.render_page(page.get(), 36.0, 36.0);
        if (!image.is_valid()) return Error{ErrorKind::io_error, "warm-up render failed"};
    }
    return Bytes{};
}

// A missing list stays missing, while an empty list is passed on as an empty list; the two are
// distinct.
void confine_workers(std::optional<std::vector<std::filesystem::path>> readable_folders) {
    std::optional<std::vector<std::string>> folders;
    if (readable_folders) {
        folders.emplace();
        for (const auto& folder : *readable_folders) folders->push_back(folder.string());
    }
    detail::confine_new_workers(std::move(folders));
}

Result<int> pdf_page_count(const std::filesystem::path& pdf, const Limits& limits) {
    // A missing file is reported from this process, without starting a worker.
    if (Result<bool> present = detail::pdf_file_present(pdf); !present) return present.error();
    detail::Job job;
    job.kind = detail::Job::Kind::page_count;
    job.pdf = pdf.string();
    Result<Bytes> answer = detail::run_in_worker(job, limits, run_job);
    if (!answer) return answer.error();
    std::int32_t pages = 0;
    // Anything but exactly 4 bytes cannot be a count and is treated as a broken worker.
    if (answer.value().size() != sizeof pages) {
        return Error{ErrorKind::crashed, "renderer answer is malformed"};
    }
    std::memcpy(&pages, answer.value().data(), sizeof pages);
    return static_cast<int>(pages);
}

Result<Bytes> render_page_jpeg(const std::filesystem::path& pdf, int page,
                               const RenderOptions& options) {
    // Page numbers above the document's count can only be checked once the PDF is open, which
    // open_page does in the worker.
    if (page < 1) return Error{ErrorKind::page_out_of_range, "pages start at 1"};
    if (options.width < 1 || options.width > max_width) {
        return Error{ErrorKind::invalid_argument, "width must be 1 to 4096 pixels"};
    }
    if (options.jpeg_quality < 1 || options.jpeg_quality > 100) {
        return Error{ErrorKind::invalid_argument, "JPEG quality must be 1 to 100"};
    }
    // The file check comes after the cheap argument checks, so bad arguments fail without touching
    // the disk.
    if (Result<bool> present = detail::pdf_file_present(pdf); !present) return present.error();
    detail::Job job;
    job.pdf = pdf.string();
    job.page = page;
    job.width = options.width;
    job.quality = options.jpeg_quality;
    return detail::run_in_worker(job, options.limits, run_job);
}

Result<Bytes> render_tile_jpeg(const std::filesystem::path& pdf, int page,
                               const TileOptions& options) {
    const TileAt& tile = options.tile;
    if (page < 1) return Error{ErrorKind::page_out_of_range, "pages start at 1"};
    if (!is_tile_width(tile.width)) {
        return Error{ErrorKind::invalid_argument, "tile width must be 4960 or 7440 pixels"};
    }
    if (tile.column < 0 || tile.row < 0) {
        return Error{ErrorKind::invalid_argument, "tile columns and rows start at 0"};
    }
    if (options.jpeg_quality < 1 || options.jpeg_quality > 100) {
        return Error{ErrorKind::invalid_argument, "JPEG quality must be 1 to 100"};
    }
    // Tiles beyond the width or any tileable height are refused without a worker.
    if (std::int64_t{tile.column} * tile_size >= tile.width ||
        std::int64_t{tile.row} * tile_size >= max_tiled_height) {
        // This checks only the width and the largest tileable height; the page's real height is
        // checked in the worker.
        return Error{ErrorKind::page_out_of_range, tile_name(tile) + " is outside every page"};
    }
    if (Result<bool> present = detail::pdf_file_present(pdf); !present) return present.error();
    detail::Job job;
    job.kind = detail::Job::Kind::tile;
    job.pdf = pdf.string();
    job.page = page;
    job.width = tile.width;
    job.column = tile.column;
    job.row = tile.row;
    job.quality = options.jpeg_quality;
    return detail::run_in_worker(job, options.limits, run_job);
}

// Only the width comes from size; quality and limits keep RenderOptions' defaults.
Result<Bytes> render_page_jpeg(const std::filesystem::path& pdf, int page, PageSize size) {
    RenderOptions options;
    options.width = width_of(size);
    return render_page_jpeg(pdf, page, options);
}

}  // namespace quillmere::render
