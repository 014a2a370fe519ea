/*
 * Small file helpers: a PDF check that first looks at the upload's head and then asks the renderer
 * for a page count, plus plain writing and removal of stored files.
 */
#include "files/book_files.hpp"

#include <fstream>

#include "util/errors.hpp"
#include "render/pages.hpp"

namespace quillmere::service {

namespace fs = std::filesystem;

std::int64_t checked_pdf_pages(const fs::path& pdf, const std::string& head) {
    // The head must start with "%PDF-" at offset 0; anything else fails before the renderer is
    // called.
    if (head.rfind("%PDF-", 0) != 0) throw invalid("The file is not a PDF");
    auto count = render::pdf_page_count(pdf);
    if (!count) throw invalid("The file is not a readable PDF");
    return count.value();
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("could not write " + path.filename().string());
}

void remove_stored(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

}  // namespace quillmere::service
