/*
 * Receives a multipart upload into a TempFile, recognises images by their leading bytes and
 * resolves stored media names. receive_upload drives the caller's MultipartSource with two
 * callbacks. One marks whether the current part is the first part named file; the other counts
 * that part's bytes, caps them, keeps the first 64 and writes the rest. The TempFile removes its
 * file when destroyed unless move_to has handed it on, so an error thrown after creation leaves no
 * upload behind.
 */
#include "files/uploads.hpp"

#include <fstream>

#include "util/errors.hpp"
#include "util/crypto.hpp"

namespace quillmere::service {

namespace fs = std::filesystem;

TempFile::~TempFile() {
    // The path is empty after move_to or after being moved from, and then nothing is removed.
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove(path_, ignored);
}

void TempFile::move_to(const fs::path& target) {
    fs::rename(path_, target);
    // Clearing the path hands ownership to the target; if rename throws, the path stays set and
    // the destructor still removes the file.
    path_.clear();
}

Upload receive_upload(const fs::path& temp_folder, const MultipartSource& source, std::size_t limit) {
    Upload upload{TempFile(temp_folder / ("upload-" + random_token(12))), 0, {}};
    std::ofstream out(upload.file.path(), std::ios::binary);
    bool in_file_part = false, seen_file = false, over_limit = false;
    const bool complete = source(
        [&](const std::string& part_name) {
            // Only the first part named file is taken; a later one is read through but its bytes
            // are ignored.
            in_file_part = part_name == "file" && !seen_file;
            seen_file = seen_file || in_file_part;
            return true;
        },
        [&](const char* data, std::size_t length) {
            if (!in_file_part) return true;
            upload.size += length;
            // Example: with a 5 MiB limit, the chunk that takes the count past 5 MiB stops reading
            // here, and size includes that chunk.
            if (upload.size > limit) {
                over_limit = true;
                return false;  // stop reading: the rest of the body is never taken in
            }
            if (upload.head.size() < 64) upload.head.append(data, std::min<std::size_t>(length, 64 - upload.head.size()));
            out.write(data, static_cast<std::streamsize>(length));
            return static_cast<bool>(out);
        });
    out.close();
    if (over_limit)
        throw ApiError(413, "The file is too large (at most " + std::to_string(limit / (1024 * 1024)) + " MiB)",
                       {{"Connection", "close"}});
    if (!out) throw std::runtime_error("could not store an upload");
    // A body that ends early or lacks its closing boundary holds a fragment, which a
    // tolerant PDF or image reader could still accept: it is never kept.
    if (!complete) throw ApiError(400, "The upload was incomplete", {{"Connection", "close"}});
    // A size of 0 means the file part came empty, and it is answered like a missing part.
    if (!seen_file || upload.size == 0) throw invalid("No file was sent in the field \"file\"");
    return upload;
}

ImageKind image_kind(const std::string& head) {
    // Each test checks the length first, so a head shorter than a signature falls through to the
    // 422.
    if (head.size() >= 3 && head.compare(0, 3, "\xFF\xD8\xFF") == 0) return ImageKind::jpeg;
    if (head.size() >= 8 && head.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0) return ImageKind::png;
    if (head.size() >= 12 && head.compare(0, 4, "RIFF") == 0 && head.compare(8, 4, "WEBP") == 0) return ImageKind::webp;
    throw invalid("The file must be a JPEG, PNG or WebP image");
}

const char* image_extension(ImageKind kind) {
    switch (kind) {
        case ImageKind::jpeg: return ".jpg";
        case ImageKind::png: return ".png";
        case ImageKind::webp: return ".webp";
    }
    // Reached only for a value outside the three enumerators.
    return ".bin";
}

std::string new_media_name(const std::string& prefix, const std::string& extension) {
    return prefix + "-" + random_token(9) + extension;
}

std::optional<fs::path> media_file(const fs::path& folder, const std::string& name) {
    // Only names of letters, digits, '-', '_' and '.', up to 128 characters and not starting with
    // '.', are accepted, so the name stays one component inside folder.
    if (name.empty() || name.size() > 128 || name[0] == '.') return std::nullopt;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return std::nullopt;
    const fs::path path = folder / name;
    std::error_code error;
    // Directories, missing files and any error from the check all give nullopt.
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    return path;
}

}  // namespace quillmere::service
