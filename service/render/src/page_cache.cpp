// Disk cache of page images, <folder>/<book id>/<size>-<page>-<pdf version>.jpg,
// and of page tiles, .../tile<width>-<page>-<column>-<row>-<pdf version>.jpg.
// The PDF version (size, modification time, inode) is part of the name, so a
// replaced PDF never answers with pages of the old one.
#include "render/page_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace quillmere::render {
namespace {

namespace fs = std::filesystem;

// Book ids name a folder under the cache. They must be 1 to 64 ASCII letters, digits, underscores
// or hyphens, so no slash or dot can reach the path.
bool valid_book_id(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// Folds the eight bytes of value into hash, lowest byte first, XOR-ing each byte in and
// multiplying after it, so every field changes the result.
std::uint64_t mix(std::uint64_t hash, std::uint64_t value) {
    for (int byte = 0; byte < 8; ++byte) {
        hash ^= (value >> (byte * 8)) & 0xff;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Fingerprints the file's metadata, not its contents: rewriting, replacing or moving the file
// changes the 16-digit hex version, while an untouched file keeps it. stat follows symbolic links,
// and anything other than a regular file counts as file_missing.
Result<std::string> pdf_version(const fs::path& pdf) {
    struct stat info {};
    if (::stat(pdf.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return Error{ErrorKind::file_missing, "no PDF file at the given path"};
    }
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    hash = mix(hash, static_cast<std::uint64_t>(info.st_size));
    hash = mix(hash, static_cast<std::uint64_t>(info.st_mtim.tv_sec));
    hash = mix(hash, static_cast<std::uint64_t>(info.st_mtim.tv_nsec));
    hash = mix(hash, static_cast<std::uint64_t>(info.st_ino));
    hash = mix(hash, static_cast<std::uint64_t>(info.st_dev));
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(text);
}

// A JPEG starts with the bytes FF D8 and ends with FF D9; a file cut off mid-write lacks the end.
bool looks_like_jpeg(const Bytes& bytes) {
    std::size_t n = bytes.size();
    return n >= 4 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[n - 2] == 0xff &&
           bytes[n - 1] == 0xd9;
}

// A stored page, or nothing when it is missing or was cut short.
bool read_cached(const fs::path& file, Bytes& out) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // Empty files and files of 1 GiB or more are not read.
    bool ok = ::fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size < (1LL << 30);
    if (ok) {
        out.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < out.size()) {
            ssize_t got = ::read(fd, out.data() + done, out.size() - done);
            // Interrupted reads are retried. Reaching end of file before the expected size leaves
            // done short, and the file then counts as missing.
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        ok = done == out.size() && looks_like_jpeg(out);
    }
    ::close(fd);
    return ok;
}

// Writes next to the target and renames, so readers see the whole file or none.
bool store_atomically(const fs::path& target, const Bytes& bytes) {
    std::error_code error;
    // A folder that cannot be made is not reported here; mkostemp then fails and false is
    // returned.
    fs::create_directories(target.parent_path(), error);
    std::string temporary = target.string() + ".tmp-XXXXXX";
    // The temporary file is in the target's folder, so the rename stays on one file system and
    // replaces any existing file in one step.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
    // close is checked as well, since a write error may only show there. On any failure the
    // temporary file is removed.
    bool ok = ::close(fd) == 0 && done == bytes.size() &&
              ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

// Failures that come from the PDF itself: rendering it again would only fail
// again, and a PDF that stalls the renderer must not get to do so on every
// request. The PDF version is part of the key, so a new upload starts clean.
bool remembered(ErrorKind kind) {
    return kind == ErrorKind::not_pdf || kind == ErrorKind::timed_out ||
           kind == ErrorKind::out_of_memory || kind == ErrorKind::crashed;
}

// Once this many failures are held, the whole map is cleared at the next insert.
constexpr std::size_t max_remembered_failures = 10'000;

}  // namespace

PageCache::PageCache(fs::path folder, CacheOptions options)
    : folder_(std::move(folder)),
      options_(options),
      render_slots_(std::clamp(options.max_parallel_renders, 1, 16)) {
    std::error_code error;
    fs::create_directories(folder_, error);
}

Result<fs::path> PageCache::file_for(std::string_view book_id, const fs::path& pdf,
                                     const std::string& stem) const {
    if (!valid_book_id(book_id)) return Error{ErrorKind::invalid_argument, "bad book id"};
    Result<std::string> version = pdf_version(pdf);
    if (!version) return version.error();
    // Book abc with stem page-3 gives <folder>/abc/page-3-<version>.jpg.
    return folder_ / std::string(book_id) / (stem + "-" + version.value() + ".jpg");
}

Result<fs::path> PageCache::path_for(std::string_view book_id, const fs::path& pdf, int page,
                                     int width) const {
    if (width != thumb_width && !is_reading_width(width)) {
        return Error{ErrorKind::invalid_argument, "no such page width"};
    }
    if (page < 1) return Error{ErrorKind::page_out_of_range, "pages start at 1"};
    // The first two sizes keep the names they had before reading widths came in.
    const std::string kind = width == thumb_width     ? "thumb-"
                             : width == reading_width ? "page-"
                                                      : "page" + std::to_string(width) + "-";
    return file_for(book_id, pdf, kind + std::to_string(page));
}

Result<Bytes> PageCache::page(std::string_view book_id, const fs::path& pdf, int page, int width) {
    Result<fs::path> target = path_for(book_id, pdf, page, width);
    if (!target) return target.error();
    // The callback captures by reference. stored_or_rendered calls it before returning, while the
    // arguments are still alive.
    return stored_or_rendered(target.value(), RenderSlots::Priority::page, [&] {
        RenderOptions options;
        options.width = width;
        options.jpeg_quality = options_.jpeg_quality;
        options.limits = options_.limits;
        return render_page_jpeg(pdf, page, options);
    });
}

Result<Bytes> PageCache::tile(std::string_view book_id, const fs::path& pdf, int page,
                              const TileAt& tile) {
    if (!is_tile_width(tile.width)) return Error{ErrorKind::invalid_argument, "no such tile width"};
    if (tile.column < 0 || tile.row < 0) {
        return Error{ErrorKind::invalid_argument, "tile columns and rows start at 0"};
    }
    if (page < 1) return Error{ErrorKind::page_out_of_range, "pages start at 1"};
    // Tile width W, page 3, column 1 and row 2 give tileW-3-1-2-<version>.jpg.
    Result<fs::path> target =
        file_for(book_id, pdf,
                 "tile" + std::to_string(tile.width) + "-" + std::to_string(page) + "-" +
                     std::to_string(tile.column) + "-" + std::to_string(tile.row));
    if (!target) return target.error();
    return stored_or_rendered(target.value(), RenderSlots::Priority::tile, [&] {
        TileOptions options;
        options.tile = tile;
        options.jpeg_quality = options_.jpeg_quality;
        options.limits = options_.limits;
        return render_tile_jpeg(pdf, page, options);
    });
}

// Answers from disk when it can. Otherwise one thread per file renders while others asking for the
// same file wait on its shared future, and recent failures of the PDF itself are answered from
// memory until they expire.
Result<Bytes> PageCache::stored_or_rendered(const fs::path& target, RenderSlots::Priority priority,
                                            const std::function<Result<Bytes>()>& render) {
    Bytes cached;
    if (read_cached(target, cached)) return cached;

    const std::string key = target.string();
    std::promise<Result<Bytes>> promise;
    {
        std::unique_lock lock(mutex_);
        // The same image is already being rendered: wait for its result outside the lock, so the
        // renderer can take the lock to finish.
        if (auto running = in_flight_.find(key); running != in_flight_.end()) {
            std::shared_future<Result<Bytes>> shared = running->second;
            lock.unlock();
            return shared.get();
        }
        // Another thread may have finished this image since the read above.
        if (read_cached(target, cached)) return cached;
        if (auto failed = failures_.find(key); failed != failures_.end()) {
            if (std::chrono::steady_clock::now() < failed->second.until) {
                return failed->second.error;
            }
            failures_.erase(failed);
        }
        // Registered before unlocking, so later callers for this key wait instead of rendering
        // again.
        in_flight_.emplace(key, promise.get_future().share());
    }

    Result<Bytes> result = Error{ErrorKind::io_error, "render did not run"};
    try {
        {
            // The slot is scoped to this block, so it is held only around render() and not while
            // the file is written.
            const RenderSlots::Held slot = render_slots_.take(priority);
            result = render();
        }
        {
            std::lock_guard lock(mutex_);
            // Counts every render that returned, whether it failed or not.
            ++renders_;
        }
        // An image that cannot be stored is still answered; the next request retries.
        if (result) store_atomically(target, result.value());
    } catch (const std::exception& error) {
        // An exception derived from std::exception, from rendering or storing, becomes io_error,
        // so the promise is still set below.
        result = Error{ErrorKind::io_error, error.what()};
    }
    // Waiters get the result before the entry is removed.
    promise.set_value(result);
    std::lock_guard lock(mutex_);
    in_flight_.erase(key);
    // Only failures caused by the PDF are remembered, for failure_memory. A bad argument or an I/O
    // error is tried again on the next request.
    if (!result.ok() && remembered(result.error().kind)) {
        if (failures_.size() >= max_remembered_failures) failures_.clear();
        failures_[key] =
            Failure{result.error(), std::chrono::steady_clock::now() + options_.failure_memory};
    }
    return result;
}

// Removes every cached image of the book, in all sizes and versions. An invalid id does nothing,
// and removal errors are ignored.
void PageCache::forget_book(std::string_view book_id) {
    if (!valid_book_id(book_id)) return;
    std::error_code error;
    fs::remove_all(folder_ / std::string(book_id), error);
}

int PageCache::renders() const {
    std::lock_guard lock(mutex_);
    return renders_;
}

}  // namespace quillmere::render
