/*
 * Opens PDFs with poppler-cpp and turns every way a document is unusable into not_pdf. Both
 * open_document overloads mute poppler's messages, load from a path or from memory, and pass the
 * result to readable, which rejects a failed load, a locked file and a file without pages.
 */
#include "document.hpp"

#include <poppler-global.h>

#include <string>
#include <system_error>

namespace quillmere::render::detail {
namespace {

void ignore_poppler_message(const std::string&, void*) {}

Result<Document> readable(Document document) {
    if (!document) return Error{ErrorKind::not_pdf, "not a readable PDF"};
    if (document->is_locked()) return Error{ErrorKind::not_pdf, "the PDF is password protected"};
    if (document->pages() < 1) return Error{ErrorKind::not_pdf, "the PDF has no pages"};
    return document;
}

}  // namespace

Result<bool> pdf_file_present(const std::filesystem::path& pdf) {
    std::error_code error;
    // The error_code overload makes a failed stat return false instead of throwing.
    if (!std::filesystem::is_regular_file(pdf, error)) return Error{ErrorKind::file_missing, "no PDF file at the given path"};
    return true;
}

void silence_poppler() { poppler::set_debug_error_function(ignore_poppler_message, nullptr); }

Result<Document> open_document(const std::filesystem::path& pdf) {
    silence_poppler();
    return readable(Document(poppler::document::load_from_file(pdf.string())));
}

Result<Document> open_document(const char* data, int size) {
    silence_poppler();
    return readable(Document(poppler::document::load_from_raw_data(data, size)));
}

}  // namespace quillmere::render::detail
