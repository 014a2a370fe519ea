// PDF page count, page images and page tiles. Poppler never runs in the calling process:
// each call is a job for a forked render worker (at most three, reused), run
// under the CPU, wall-clock and memory limits given with the call. A worker
// that crashes, stalls or runs out of memory is killed and replaced, so a
// broken or hostile PDF costs one worker, never the service.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "render/result.hpp"

namespace quillmere::render {

using Bytes = std::vector<std::uint8_t>;

// Limits for one job. memory_bytes is address space the worker may add on top
// of what it already holds.
struct Limits {
    std::chrono::milliseconds wall_time{15'000};
    int cpu_seconds = 10;
    std::size_t memory_bytes = std::size_t{1} << 30;
    std::size_t max_output_bytes = std::size_t{64} << 20;
};

// The two image sizes the service answers.
enum class PageSize { reading, thumb };

inline constexpr int reading_width = 1240;
inline constexpr int thumb_width = 240;
// The widths a reading image comes in, smallest first: a reader asks for the
// smallest that covers its page box in device pixels (zoom and screen density).
inline constexpr std::array<int, 4> reading_widths{reading_width, 1860, 2480, 3720};
bool is_reading_width(int width);
inline constexpr int max_width = 4096;
// A page is scaled down (never refused) until it fits these bounds.
inline constexpr int max_height = 16'384;
inline constexpr std::int64_t max_pixels = 40'000'000;

int width_of(PageSize size);

struct RenderOptions {
    int width = reading_width;  // 1..max_width pixels
    int jpeg_quality = 85;      // 1..100
    Limits limits{};
};

// Pages wider than a reading image are shown in square tiles: the page is
// rendered at one of tile_widths, and tile (column, row) is the region
// x = column * tile_size, y = row * tile_size of that image, cut short at its
// right and bottom edges. The height is never shrunk (the reader places tiles
// by the width alone); a page taller than max_tiled_height at the tile width
// has no tiles.
inline constexpr std::array<int, 2> tile_widths{4960, 7440};
inline constexpr int tile_size = 1024;
inline constexpr int max_tiled_height = 131'072;
bool is_tile_width(int width);

struct TileAt {
    int width;   // one of tile_widths
    int column;  // 0-based, from the left
    int row;     // 0-based, from the top
};

struct TileOptions {
    TileAt tile{tile_widths[0], 0, 0};
    int jpeg_quality = 85;  // 1..100
    Limits limits{};
};

// Pixel size of a page of width_points x height_points rendered `width` wide,
// shrunk to fit max_height and max_pixels; both sides are at least 1.
struct PageGeometry {
    int width;
    int height;
    double dpi;
};
PageGeometry fit_page(double width_points, double height_points, int width);

// Loads poppler's shared state (fonts, settings) into this process by
// rendering a built-in page, so every child starts warm instead of paying
// that cost on each render. Call once at start, before other threads exist;
// optional (rendering works without it, only slower).
Result<Bytes> warm_up();

// Confines the workers started from now on: they may read the system's files
// and `readable_folders` (where the PDFs are), nothing else, and write nowhere,
// so a PDF that takes over a worker finds no key, database or file to change.
// Needs Landlock in the kernel; without it workers run as before. Idle workers
// are retired at once. nullopt (the start setting) leaves workers unconfined.
void confine_workers(std::optional<std::vector<std::filesystem::path>> readable_folders);

// Number of pages of the PDF at `pdf`; not_pdf for anything poppler cannot open
// or a document without pages.
Result<int> pdf_page_count(const std::filesystem::path& pdf, const Limits& limits = {});

// JPEG of page `page` (1-based) of the PDF, `options.width` pixels wide.
Result<Bytes> render_page_jpeg(const std::filesystem::path& pdf, int page,
                               const RenderOptions& options = {});
Result<Bytes> render_page_jpeg(const std::filesystem::path& pdf, int page, PageSize size);

// JPEG of one tile of page `page` (1-based), at most tile_size pixels a side;
// page_out_of_range for a page outside the book, a tile outside the page, or
// a page too tall to tile; invalid_argument for a width not in tile_widths or
// a negative column or row.
Result<Bytes> render_tile_jpeg(const std::filesystem::path& pdf, int page,
                               const TileOptions& options);

// Width and height read from a JPEG header (not_pdf is never returned here;
// invalid_argument when the bytes are not a JPEG).
struct ImageSize {
    int width;
    int height;
};
Result<ImageSize> jpeg_size(const Bytes& jpeg);

}  // namespace quillmere::render
