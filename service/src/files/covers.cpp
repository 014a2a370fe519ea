/*
 * Stores a cover in three sizes: the full file as uploaded, plus medium and small JPEG copies
 * named after its stem. write_sizes decodes once through use_untrusted_image, writes both copies,
 * and on failure removes any copy it had written. write_cover_files makes the copies before moving
 * the source in, so a file that does not decode never reaches the folder. complete_cover_sizes
 * rebuilds the copies from the stored full file when either one is missing.
 */
#include "files/covers.hpp"

#include "files/untrusted_images.hpp"

namespace quillmere::service {

namespace fs = std::filesystem;

namespace {

constexpr int kCoverJpegQuality = 85;

void write_size(const vips::VImage& image, int width, const fs::path& target) {
    // Only wider images are scaled, keeping their aspect: 1200 px wide becomes 600 for medium and
    // 200 for small, while a 150 px image stays 150.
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
    try {
        use_untrusted_image(image_path, [&](const vips::VImage& image) {
            write_size(image, kMediumCoverWidth, folder / cover_file_name(name, CoverSize::medium));
            write_size(image, kSmallCoverWidth, folder / cover_file_name(name, CoverSize::small));
        });
    } catch (...) {
        remove_sizes(folder, name);
        throw;
    }
}

}  // namespace

std::string cover_file_name(const std::string& name, CoverSize size) {
    if (size == CoverSize::full) return name;
    // Example: "c4-q.webp" at medium gives "c4-q-md.jpg"; the original extension is dropped
    // because the copies are always JPEG.
    const std::string stem = fs::path(name).stem().string();
    return stem + (size == CoverSize::small ? "-sm.jpg" : "-md.jpg");
}

void write_cover_files(const fs::path& source, const fs::path& folder, const std::string& name) {
    write_sizes(source, folder, name);
    // The rename comes only after both sizes exist; a failed decode throws first and leaves the
    // source where it was.
    fs::rename(source, folder / name);
}

void complete_cover_sizes(const fs::path& folder, const std::string& name) {
    std::error_code error;
    // An error from exists counts as missing, so in that case the sizes are written again.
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
