// The site's text files, Brotli-compressed once and kept while the file is
// unchanged. Left to the HTTP library, every answer is compressed again at
// Brotli's slowest setting: the interface's main script then took seconds per
// request on a busy machine and held back every page's first paint.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillmere::service {

/** Whether an Accept-Encoding value takes Brotli ("br", and not with q=0). */
bool accepts_brotli(std::string_view accept_encoding);

/** Whether answers of this content type are text worth compressing. */
bool is_compressible(std::string_view content_type);

class CompressedSiteFiles {
public:
    /** The file compressed with Brotli; the kept copy while its time and size are
     *  unchanged; nullptr when it cannot be read. */
    std::shared_ptr<const std::string> brotli(const std::filesystem::path& path);

private:
    struct Entry {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        std::shared_ptr<const std::string> body;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace quillmere::service
