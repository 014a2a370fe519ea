/*
 * Builds an avatar by decoding an upload through use_untrusted_image and writing a fresh JPEG. The
 * image is turned upright, scaled so its longer side is at most kAvatarSize, flattened onto white
 * when it has alpha, converted to sRGB and saved with metadata stripped. On any failure the target
 * is removed and the error rethrown.
 */
#include "files/avatars.hpp"

#include <algorithm>

#include "files/untrusted_images.hpp"

namespace quillmere::service {

namespace {

constexpr int kAvatarJpegQuality = 85;

}  // namespace

void write_avatar_file(const std::filesystem::path& source, const std::filesystem::path& target) {
    try {
        use_untrusted_image(source, [&](const vips::VImage& image) {
            // Turned upright first: the orientation tag goes with the rest of the metadata.
            vips::VImage avatar = image.autorot();
            const int longest = std::max(avatar.width(), avatar.height());
            // Example: 2000×1000 is scaled by 512/2000 to about 512×256; smaller images are never
            // enlarged.
            if (longest > kAvatarSize) avatar = avatar.resize(static_cast<double>(kAvatarSize) / longest);
            if (avatar.has_alpha())
                avatar = avatar.flatten(vips::VImage::option()->set("background", std::vector<double>{255, 255, 255}));
            avatar = avatar.colourspace(VIPS_INTERPRETATION_sRGB);
            avatar.jpegsave(target.c_str(), vips::VImage::option()->set("Q", kAvatarJpegQuality)->set("strip", true));
        });
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
        throw;
    }
}

}  // namespace quillmere::service
