// The PDF a worker keeps open between jobs. A book's text is read a few pages
// a job, and its pages and their tiles are rendered one a job, mostly by the
// same worker; opening it anew for each job would parse its cross-reference
// table again and walk its page tree from the first page to the job's. The file
// is read through a read-only mapping, so poppler needs no system call for
// every few hundred bytes it reads.
//
//   Result<poppler::document*> document = kept_pdf().open(job.pdf);
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "document.hpp"

namespace quillmere::render::detail {

// A file's bytes mapped read-only; empty when the mapping failed.
class Mapping {
public:
    Mapping() = default;
    Mapping(int fd, std::size_t size);
    Mapping(Mapping&& other) noexcept;
    Mapping& operator=(Mapping&& other) noexcept;
    ~Mapping();

    const char* data() const { return static_cast<const char*>(address_); }
    std::size_t size() const { return size_; }

private:
    void unmap();
    void* address_ = nullptr;
    std::size_t size_ = 0;
};

class OpenPdf {
public:
    // The document at `path`: the one already open when it is still the same
    // file (device, inode, size and time), not only the same name; otherwise
    // the previous one is closed and this one opened. Errors as open_document,
    // file_missing when nothing is at `path`.
    Result<poppler::document*> open(const std::string& path);

private:
    void close();

    std::string path_;
    struct stat file_ {};
    Mapping bytes_;
    Document document_;
};

// The one OpenPdf of this worker process, shared by every kind of job.
OpenPdf& kept_pdf();

}  // namespace quillmere::render::detail
