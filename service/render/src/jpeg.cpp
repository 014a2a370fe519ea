// libjpeg-turbo glue: encode raw pixels, read a header back.
#include "jpeg.hpp"

#include <turbojpeg.h>

#include <memory>

namespace quillmere::render {
namespace {

// Lets Handle call tjDestroy on every return path.
struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

}  // namespace

namespace detail {

Result<Bytes> encode_jpeg(const std::uint8_t* pixels, int width, int height, int stride,
                          PixelLayout layout, int quality) {
    Handle encoder(tjInitCompress());
    if (!encoder) return Error{ErrorKind::io_error, "cannot start the JPEG encoder"};
    unsigned char* output = nullptr;
    unsigned long output_size = 0;
    // bgr rows hold 3 bytes a pixel, and bgrx rows hold 4 with the last byte ignored. Stride is
    // passed apart from width so padded rows work.
    int format = layout == PixelLayout::bgr ? TJPF_BGR : TJPF_BGRX;
    // A null output with size 0 lets turbojpeg allocate the buffer. Chroma is subsampled 4:2:0 and
    // the fast DCT is used.
    int failed = tjCompress2(encoder.get(), pixels, width, stride, height, format, &output,
                             &output_size, TJSAMP_420, quality, TJFLAG_FASTDCT);
    if (failed != 0) {
        std::string reason = tjGetErrorStr2(encoder.get());
        // The buffer is freed on failure too.
        tjFree(output);
        return Error{ErrorKind::io_error, "JPEG encoding failed: " + reason};
    }
    // Copied into Bytes so turbojpeg's buffer can be released with tjFree.
    Bytes jpeg(output, output + output_size);
    tjFree(output);
    return jpeg;
}

}  // namespace detail

Result<ImageSize> jpeg_size(const Bytes& jpeg) {
    Handle decoder(tjInitDecompress());
    if (!decoder) return Error{ErrorKind::io_error, "cannot start the JPEG decoder"};
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    // turbojpeg takes a non-const buffer but only reads it.
    auto* data = const_cast<unsigned char*>(jpeg.data());
    // Only the header is parsed, which is enough for the size. An empty buffer is rejected before
    // turbojpeg sees it.
    if (jpeg.empty() || tjDecompressHeader3(decoder.get(), data, jpeg.size(), &width, &height,
                                            &subsampling, &colourspace) != 0) {
        return Error{ErrorKind::invalid_argument, "not a JPEG image"};
    }
    return ImageSize{width, height};
}

}  // namespace quillmere::render
