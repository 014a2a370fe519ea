#include "files/covers.hpp"

#include <vips/vips8>

#include <mutex>

#include "util/errors.hpp"

namespace quillmere::service {

namespace fs = std::filesystem;

namespace {

// Covers come from administrators' uploads; anything larger is refused before decoding it whole.
constexpr std::int64_t kMaxCoverPixels = 40'000'000;
constexpr int kCoverJpegQuality = 85;

void start_vips() {
    static std::once_flag started;
    std::call_once(started, [] {
        if (VIPS_INIT("quillmere-service") != 0) throw std::runtime_error("libvips did not start");
        // Only the well-fuzzed loaders may read outside input.
        vips_block_untrusted_set(TRUE);
        vips_cache_set_max(0);
    });
}

void write_size(const vips::VImage& image, int width, const fs::path& target) {
    vips::VImage smaller = image.width() > width ? image.resize(static_cast<double>(width) / image.width()) : image;
    if (smaller.has_alpha()) smaller = smaller.flatten(vips::VImage::option()->set("background", std::vector<double>{255, 255, 255}));
    smaller = smaller.colourspace(VIPS_INTERPRETATION_sRGB);
    smaller.jpegsave(target.c_str(), vips::VImage::option()->set("Q", kCoverJpegQuality)->set("strip", true));
}

void remove_sizes(const fs::path& folder, const std::string& name) {
    std::error_code ignored;
    for (CoverSize size : {CoverSize::medium, CoverSize::small}) fs::remove(folder / cover_file_name(name, size), ignored);
}

/** Decodes `image_path` and writes the two smaller sizes of the cover `name`; nothing is left on failure. */
void write_sizes(const fs::path& image_path, const fs::path& folder, const std::string& name) {
    start_vips();
    try {
        vips::VImage image = vips::VImage::new_from_file(image_path.c_str(), vips::VImage::option()->set("fail", true));
        if (static_cast<std::int64_t>(image.width()) * image.height() > kMaxCoverPixels)
            throw invalid("The image is too large (at most 40 megapixels)");
        write_size(image, kMediumCoverWidth, folder / cover_file_name(name, CoverSize::medium));
        write_size(image, kSmallCoverWidth, folder / cover_file_name(name, CoverSize::small));
    } catch (const vips::VError&) {
        remove_sizes(folder, name);
        throw invalid("The image could not be read");
    } catch (...) {
        remove_sizes(folder, name);
        throw;
    }
}

}  // namespace

std::string cover_file_name(const std::string& name, CoverSize size) {
    if (size == CoverSize::full) return name;
    const std::string stem = fs::path(name).stem().string();
    return stem + (size == CoverSize::small ? "-sm.jpg" : "-md.jpg");
}

void write_cover_files(const fs::path& source, const fs::path& folder, const std::string& name) {
    write_sizes(source, folder, name);
    fs::rename(source, folder / name);
}

void complete_cover_sizes(const fs::path& folder, const std::string& name) {
    std::error_code error;
    if (fs::exists(folder / cover_file_name(name, CoverSize::small), error) &&
        fs::exists(folder / cover_file_name(name, CoverSize::medium), error))
        return;
    write_sizes(folder / name, folder, name);
}

void remove_cover_files(const fs::path& folder, const std::string& name) {
    std::error_code ignored;
    for (CoverSize size : {CoverSize::full, CoverSize::medium, CoverSize::small}) fs::remove(folder / cover_file_name(name, size), ignored);
}

}  // namespace quillmere::service
