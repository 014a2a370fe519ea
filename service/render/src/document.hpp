// Opening a PDF with poppler-cpp inside a worker, the same way for every job.
#pragma once

#include <poppler-document.h>

#include <filesystem>
#include <memory>

#include "render/result.hpp"

namespace quillmere::render::detail {

using Document = std::unique_ptr<poppler::document>;

// file_missing unless a regular file is at `pdf`; checked in the service
// before a job is sent, so a missing file costs no worker.
Result<bool> pdf_file_present(const std::filesystem::path& pdf);

// Sends poppler's own diagnostics nowhere: they would only fill the service log.
void silence_poppler();

// The document at `pdf`; not_pdf when poppler cannot read it, it is password
// protected or it has no pages.
Result<Document> open_document(const std::filesystem::path& pdf);

// The same for a PDF already in memory, which must outlive the document.
Result<Document> open_document(const char* data, int size);

}  // namespace quillmere::render::detail
