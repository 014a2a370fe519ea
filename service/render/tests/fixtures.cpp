/*
 * Support code for the render tests. TempDir makes a uniquely named folder under the system temp
 * directory, writes byte or text files into it, and deletes the folder with everything in it when
 * destroyed. make_pdf turns object bodies into PDF text and records each object's byte offset, so
 * the cross-reference table and startxref point at the right bytes. stream_object, single_page_pdf
 * and fan_out_pdf build object bodies for it to assemble. pixel_at decodes a JPEG with TurboJPEG
 * into an RGB buffer and reads one pixel from it.
 */
#include "fixtures.hpp"

#include <turbojpeg.h>

#include <fstream>
#include <random>
#include <stdexcept>

namespace quillmere::render::testing {

TempDir::TempDir() {
    std::random_device seed;
    // Two random numbers in the name make it unlikely that two test processes pick the same
    // folder.
    path_ = std::filesystem::temp_directory_path() /
            ("quillmere-render-test-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload of remove_all does not throw, which matters in a destructor; a
    // failed delete is ignored.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, const Bytes& bytes) const {
    std::filesystem::path file = path_ / name;
    // std::ofstream truncates an existing file. Writing the same name twice therefore replaces its
    // content, and the renderer tests rely on this.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& text) const {
    // The characters are copied into Bytes so that the byte overload does the writing.
    return write(name, Bytes(text.begin(), text.end()));
}

std::string make_pdf(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it is the position of "n 0 obj",
        // which is what the xref entry must hold.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    std::size_t xref = pdf.size();
    // The count is objects.size() + 1 because entry 0 is the required free-list head with
    // generation 65535.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        std::string number = std::to_string(offset);
        // Offsets are zero-padded to 10 digits, so each entry is 20 bytes as the xref format
        // requires. For example, offset 9 becomes "0000000009 00000 n \n".
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    // /Root 1 0 R is why object 1 must be the catalog. startxref holds the offset of the "xref"
    // keyword, which was recorded before the table was appended.
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::string stream_object(const std::string& dictionary, const std::string& data) {
    // /Length counts only the data; the newlines around it belong to the stream and endstream
    // keywords.
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
           data + "\nendstream";
}

std::string single_page_pdf(int width, int height, const std::string& content, int rotate) {
    return make_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
            std::to_string(height) + "] /Rotate " + std::to_string(rotate) +
            " /Contents 4 0 R >>",
        stream_object("", content),
    });
}

// The page calls form object 5 once, and each form level except the last calls the next one
// fan_out times. The grey square is therefore painted fan_out^(depth-1) times; depth 10 with
// fan_out 10 gives 10^9 fills.
std::string fan_out_pdf(int depth, int fan_out) {
    std::string calls;
    for (int i = 0; i < fan_out; ++i) calls += "/N Do ";
    // Objects 1-3 catalog, pages, page; 4 page content; 5.. the forms.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
        "/Resources << /XObject << /N 5 0 R >> >> /Contents 4 0 R >>",
        stream_object("", "/N Do"),
    };
    for (int level = 0; level < depth; ++level) {
        bool last = level == depth - 1;
        std::string resources =
            last ? "" : "/Resources << /XObject << /N " + std::to_string(6 + level) + " 0 R >> >>";
        objects.push_back(stream_object("/Type /XObject /Subtype /Form /BBox [0 0 200 200] " +
                                            resources,
                                        last ? "0.5 g 0 0 200 200 re f" : calls));
    }
    return make_pdf(objects);
}

Rgb pixel_at(const Bytes& jpeg, int x, int y) {
    tjhandle decoder = tjInitDecompress();
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    // The TurboJPEG source-buffer parameters are not const in this API, so const is cast away.
    auto* data = const_cast<unsigned char*>(jpeg.data());
    if (tjDecompressHeader3(decoder, data, jpeg.size(), &width, &height, &subsampling,
                            &colourspace) != 0) {
        tjDestroy(decoder);
        throw std::runtime_error("not a JPEG");
    }
    // TJPF_RGB uses three bytes per pixel. The size is multiplied in size_t rather than int.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    // A pitch of 0 means rows are packed at width * 3 bytes.
    int failed = tjDecompress2(decoder, data, jpeg.size(), pixels.data(), width, 0, height,
                               TJPF_RGB, 0);
    // The handle is destroyed before the check so that it is released on both the success and the
    // failure path.
    tjDestroy(decoder);
    if (failed != 0 || x >= width || y >= height) throw std::runtime_error("bad decode");
    // Row-major layout: pixel (x, y) starts at (y * width + x) * 3. For example, (2, 2) in a
    // 300-wide image is byte 1806.
    const unsigned char* at = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return {at[0], at[1], at[2]};
}

}  // namespace quillmere::render::testing
