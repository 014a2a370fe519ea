/*
 * Decides whether a site answer may go out Brotli-compressed, and supplies the compressed bytes.
 * accepts_brotli and is_compressible check the request's Accept-Encoding and the file's content
 * type. CompressedSiteFiles::brotli returns a copy kept per path while the file's modification
 * time and size match, and compresses again otherwise. A mutex guards the map, so one instance
 * serves concurrent requests.
 */
#include "http/site_compression.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace quillmere::service {

namespace fs = std::filesystem;

namespace {

// Within a few percent of the smallest output at a small fraction of the time;
// the result is kept, so each file pays once.
constexpr int kBrotliQuality = 5;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Reads the whole file, compresses it in one call into a buffer sized to Brotli's worst case, then
// shrinks the buffer to the real output; a read or encoder failure gives nullptr.
std::shared_ptr<const std::string> compress(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    const std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return nullptr;
    std::string out(BrotliEncoderMaxCompressedSize(plain.size()), '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(kBrotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, plain.size(),
                               reinterpret_cast<const uint8_t*>(plain.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        return nullptr;
    out.resize(size);
    return std::make_shared<const std::string>(std::move(out));
}

}  // namespace

bool accepts_brotli(std::string_view accept_encoding) {
    std::size_t start = 0;
    // Items are split on commas, and only the first item whose coding name is "br" (trimmed, any
    // case) decides. For "gzip, br;q=0" the parameter "q=0" has only zeros and dots after "q=", so
    // the answer is false; "br;q=0.5" finds '5' and accepts.
    while (start <= accept_encoding.size()) {
        std::size_t end = accept_encoding.find(',', start);
        if (end == std::string_view::npos) end = accept_encoding.size();
        const std::string_view item = accept_encoding.substr(start, end - start);
        const std::size_t semicolon = item.find(';');
        if (lower(trimmed(item.substr(0, semicolon))) == "br") {
            if (semicolon == std::string_view::npos) return true;
            const std::string parameter = lower(trimmed(item.substr(semicolon + 1)));
            // A parameter that is not a weight leaves Brotli accepted.
            if (parameter.rfind("q=", 0) != 0) return true;
            // q=0, q=0.0, q=0.000 refuse the coding; any other weight accepts it.
            return parameter.find_first_not_of("0.", 2) != std::string::npos;
        }
        start = end + 1;
    }
    return false;
}

bool is_compressible(std::string_view content_type) {
    // Parameters are cut off first, so "text/html; charset=utf-8" is tested as "text/html".
    const std::string type = lower(trimmed(content_type.substr(0, content_type.find(';'))));
    return type.rfind("text/", 0) == 0 || type == "application/json" || type == "application/xml" ||
           type == "image/svg+xml" || type == "application/javascript";
}

std::shared_ptr<const std::string> CompressedSiteFiles::brotli(const fs::path& path) {
    std::error_code error;
    // The time and size are read before compressing. If a rewrite during compression changes them,
    // the entry is stored under the older values, so the next request compresses again.
    const auto modified = fs::last_write_time(path, error);
    if (error) return nullptr;
    const auto size = fs::file_size(path, error);
    if (error) return nullptr;
    const std::string key = path.string();
    {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(key);
        if (found != entries_.end() && found->second.modified == modified && found->second.size == size)
            return found->second.body;
    }
    // Compressed outside the lock: two first requests for one file may both do the work.
    auto body = compress(path);
    if (!body) return nullptr;
    std::lock_guard lock(mutex_);
    // Of two concurrent compressions, the later one replaces the earlier entry. Requests already
    // holding either body keep it through the shared pointer.
    entries_[key] = Entry{modified, size, body};
    return body;
}

}  // namespace quillmere::service
