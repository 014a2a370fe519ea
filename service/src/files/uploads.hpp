// Receiving an uploaded file: the multipart part "file" is streamed to a
// temporary file under the data folder, refused with 413 once it passes its limit,
// so memory stays bounded whatever the size. Stored files are named by the service.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quillmere::service {

constexpr std::size_t kMaxPdfBytes = 500ull * 1024 * 1024;
constexpr std::size_t kMaxImageBytes = 5ull * 1024 * 1024;

/** A temporary file that is removed unless moved into place. */
class TempFile {
public:
    explicit TempFile(std::filesystem::path path) : path_(std::move(path)) {}
    TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    TempFile(const TempFile&) = delete;
    ~TempFile();
    const std::filesystem::path& path() const { return path_; }
    /** Moves the file to `target` (same file system) and stops owning it. */
    void move_to(const std::filesystem::path& target);

private:
    std::filesystem::path path_;
};

struct Upload {
    TempFile file;
    std::size_t size = 0;
    std::string head;  // the first bytes, for type checks
};

/** Called at the start of each part of a multipart body with the part's name. */
using PartStart = std::function<bool(const std::string& part_name)>;
/** Called with the bytes of the current part; false stops reading. */
using PartData = std::function<bool(const char* data, std::size_t length)>;
/** Reads a multipart body, calling the two functions as it goes; false when the body was cut off or malformed. */
using MultipartSource = std::function<bool(const PartStart&, const PartData&)>;

/** Streams the "file" part to a temporary file in `temp_folder`; 413 beyond `limit`, 400 for a body cut off
 *  or without its closing boundary (nothing is kept), 422 without a file. */
Upload receive_upload(const std::filesystem::path& temp_folder, const MultipartSource& source, std::size_t limit);

enum class ImageKind { jpeg, png, webp };

/** The image type by its first bytes; 422 for anything else. */
ImageKind image_kind(const std::string& head);
const char* image_extension(ImageKind kind);

/** A fresh file name for stored media: prefix, random part, extension. */
std::string new_media_name(const std::string& prefix, const std::string& extension);

/** Resolves a stored media name inside a folder; nullopt for anything that is not a plain file name. */
std::optional<std::filesystem::path> media_file(const std::filesystem::path& folder, const std::string& name);

}  // namespace quillmere::service
