// Rendered pages and page tiles kept on disk: the first request renders an
// image, later ones read the stored JPEG. Files are written to a temporary name
// and renamed, and concurrent requests for one image inside the process share a
// single render.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "render/pages.hpp"
#include "render/render_slots.hpp"

namespace quillmere::render {

struct CacheOptions {
    Limits limits{};
    // How long a page whose PDF is broken, or stalls or crashes the renderer,
    // is answered with the same error without rendering again.
    std::chrono::seconds failure_memory{300};
    int jpeg_quality = 85;
    int max_parallel_renders = 2;  // renders running at once, 1..16 (at most 3 workers)
};

class PageCache {
public:
    // `folder` is created when missing.
    explicit PageCache(std::filesystem::path folder, CacheOptions options = {});

    // JPEG of `page` of the book whose PDF is `pdf`, `width` pixels wide (the
    // thumbnail width or one of reading_widths), rendered at most once per PDF
    // version and width. book_id is a name the service made: 1-64 of
    // [A-Za-z0-9_-]. A replaced PDF (other size, time or inode) never gets the
    // old pages.
    Result<Bytes> page(std::string_view book_id, const std::filesystem::path& pdf, int page, int width);
    Result<Bytes> page(std::string_view book_id, const std::filesystem::path& pdf, int page,
                       PageSize size) {
        return this->page(book_id, pdf, page, width_of(size));
    }

    // JPEG of one tile of `page` (see TileAt in pages.hpp), rendered at most
    // once per PDF version and tile, kept and guarded like the pages: the same
    // render slots, limits and remembered failures.
    Result<Bytes> tile(std::string_view book_id, const std::filesystem::path& pdf, int page,
                       const TileAt& tile);

    // Removes every cached page and tile of a book (after its PDF is replaced or the
    // book deleted). Missing folders are fine.
    void forget_book(std::string_view book_id);

    // Where a page of the current `pdf` is stored; invalid_argument for a bad
    // book id or page.
    Result<std::filesystem::path> path_for(std::string_view book_id,
                                           const std::filesystem::path& pdf, int page,
                                           int width) const;
    Result<std::filesystem::path> path_for(std::string_view book_id,
                                           const std::filesystem::path& pdf, int page,
                                           PageSize size) const {
        return path_for(book_id, pdf, page, width_of(size));
    }

    // Renders done by this cache since it was made (for tests and logs).
    // Failed renders count too; a remembered failure does not.
    int renders() const;

private:
    // <folder>/<book id>/<stem>-<pdf version>.jpg
    Result<std::filesystem::path> file_for(std::string_view book_id,
                                           const std::filesystem::path& pdf,
                                           const std::string& stem) const;
    // The JPEG stored at `target`, or else the answer of `render`, stored
    // there; one render at a time per target, failures of the PDF remembered,
    // the render run in a slot taken at `priority`.
    Result<Bytes> stored_or_rendered(const std::filesystem::path& target, RenderSlots::Priority priority,
                                     const std::function<Result<Bytes>()>& render);

    std::filesystem::path folder_;
    CacheOptions options_;
    mutable std::mutex mutex_;
    struct Failure {
        Error error;
        std::chrono::steady_clock::time_point until;
    };

    std::map<std::string, std::shared_future<Result<Bytes>>> in_flight_;
    std::map<std::string, Failure> failures_;
    RenderSlots render_slots_;
    int renders_ = 0;
};

}  // namespace quillmere::render
