/*
 * Keeps one parsed PDF per worker. OpenPdf::open stats the path through a new descriptor; when the
 * open document came from a file with the same device, inode, size and modification time, that
 * document is returned as it is. Otherwise the old one is closed, a non-empty file of at most 256
 * MiB is mapped read-only, and poppler reads from the mapping or, when none was made, from the
 * path. Mapping owns one region and can only be moved, and any failure leaves nothing open.
 */
#include "open_pdf.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace quillmere::render::detail {
namespace {

// Larger files are read from disk, leaving most of a text job's memory to poppler.
constexpr off_t max_mapped_bytes = off_t{256} << 20;

// Comparing the modification time to the nanosecond catches a file rewritten in place at the same
// size.
bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

Mapping::Mapping(int fd, std::size_t size) {
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (address == MAP_FAILED) return;
    address_ = address;
    size_ = size;
}

Mapping::Mapping(Mapping&& other) noexcept
    : address_(std::exchange(other.address_, nullptr)), size_(std::exchange(other.size_, 0)) {}

// The current region is unmapped before taking over the other's.
Mapping& Mapping::operator=(Mapping&& other) noexcept {
    if (this != &other) {
        unmap();
        address_ = std::exchange(other.address_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

Mapping::~Mapping() { unmap(); }

void Mapping::unmap() {
    if (address_ != nullptr) ::munmap(address_, size_);
    address_ = nullptr;
    size_ = 0;
}

Result<poppler::document*> OpenPdf::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat file {};
    if (fd < 0 || ::fstat(fd, &file) != 0) {
        if (fd >= 0) ::close(fd);
        close();
        return Error{ErrorKind::file_missing, "no PDF file at the given path"};
    }
    if (document_ && path_ == path && same_file(file_, file)) {
        ::close(fd);
        return document_.get();
    }
    close();
    // The mapping stays valid after its descriptor is closed.
    if (file.st_size > 0 && file.st_size <= max_mapped_bytes) bytes_ = Mapping(fd, static_cast<std::size_t>(file.st_size));
    ::close(fd);
    Result<Document> document = bytes_.data() != nullptr
                                    ? open_document(bytes_.data(), static_cast<int>(bytes_.size()))
                                    : open_document(path);
    if (!document) {
        close();
        return document.error();
    }
    document_ = std::move(document).value();
    path_ = path;
    file_ = file;
    return document_.get();
}

// The document reads the mapping as long as it lives, so it goes first.
void OpenPdf::close() {
    document_.reset();
    bytes_ = Mapping();
    path_.clear();
}

OpenPdf& kept_pdf() {
    static OpenPdf pdf;
    return pdf;
}

}  // namespace quillmere::render::detail
