#include "document.hpp"

#include <poppler-global.h>

#include <string>
#include <system_error>

namespace quillmere::render::detail {
namespace {

void ignore_poppler_message(const std::string&, void*) {}

}  // namespace

Result<bool> pdf_file_present(const std::filesystem::path& pdf) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(pdf, error)) return Error{ErrorKind::file_missing, "no PDF file at the given path"};
    return true;
}

void silence_poppler() { poppler::set_debug_error_function(ignore_poppler_message, nullptr); }

Result<Document> open_document(const std::filesystem::path& pdf) {
    silence_poppler();
    Document document(poppler::document::load_from_file(pdf.string()));
    if (!document) return Error{ErrorKind::not_pdf, "not a readable PDF"};
    if (document->is_locked()) return Error{ErrorKind::not_pdf, "the PDF is password protected"};
    if (document->pages() < 1) return Error{ErrorKind::not_pdf, "the PDF has no pages"};
    return document;
}

}  // namespace quillmere::render::detail
