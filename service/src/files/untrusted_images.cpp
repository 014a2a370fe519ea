/*
 * Opens images from outside through libvips, starting the library once per process. Decode errors
 * and oversized images are both answered with 422.
 */
#include "files/untrusted_images.hpp"

#include <mutex>

#include "util/errors.hpp"

namespace quillmere::service {

namespace {

void start_vips() {
    // call_once runs the start once across threads; if the lambda throws, the flag stays unset and
    // a later call tries again.
    static std::once_flag started;
    std::call_once(started, [] {
        if (VIPS_INIT("quillmere-service") != 0) throw std::runtime_error("libvips did not start");
        // Only the well-fuzzed loaders may read outside input.
        vips_block_untrusted_set(TRUE);
        vips_cache_set_max(0);
    });
}

}  // namespace

void use_untrusted_image(const std::filesystem::path& path, const std::function<void(const vips::VImage&)>& use) {
    start_vips();
    try {
        vips::VImage image = vips::VImage::new_from_file(path.c_str(), vips::VImage::option()->set("fail", true));
        // Only the header's dimensions are known here, before use decodes any pixel; the 64-bit
        // product keeps a huge declared size from overflowing int.
        if (static_cast<std::int64_t>(image.width()) * image.height() > kMaxImagePixels)
            throw invalid("The image is too large (at most 40 megapixels)");
        use(image);
    } catch (const vips::VError&) {
        throw invalid("The image could not be read");
    }
}

}  // namespace quillmere::service
