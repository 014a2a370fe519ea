#include "core/save_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/open_url.hpp"

namespace quillmere {

namespace {

bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

/** A media type's type or subtype: a letter or digit, then up to 126 more of those or "!#$&-^_.+". */
bool is_type_name(std::string_view name) {
    if (name.empty() || name.size() > 127 || !is_letter_or_digit(name.front())) return false;
    for (char c : name)
        if (!is_letter_or_digit(c) && std::string_view("!#$&-^_.+").find(c) == std::string_view::npos) return false;
    return true;
}

std::string_view extension_for(std::string_view mime_type) {
    if (mime_type == "text/markdown") return ".md";
    if (mime_type == "text/csv") return ".csv";
    if (mime_type == "text/html") return ".html";
    if (mime_type == "application/json") return ".json";
    return ".txt";
}

/** Length of the well-formed UTF-8 sequence at `at`; 0 for a malformed one (overlong, surrogate, cut short). */
std::size_t sequence_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the second byte's range
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
    return length;
}

/** True when `name` is UTF-8 without path separators or control characters (C0, DEL, C1). */
bool is_plain_name(std::string_view name) {
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = sequence_length(name, at);
        const auto lead = static_cast<unsigned char>(name[at]);
        if (length == 0) return false;
        if (length == 1 && (lead < 0x20 || lead == 0x7f || lead == '/' || lead == '\\')) return false;
        if (length == 2 && lead == 0xc2 && static_cast<unsigned char>(name[at + 1]) < 0xa0) return false;
        at += length;
    }
    return true;
}

/** `name` cut to `max_file_name_bytes` before its extension (when it has a short one), on a character boundary. */
std::string shortened(std::string_view name) {
    constexpr std::size_t longest_extension = 16;
    const std::size_t dot = name.rfind('.');
    const bool has_extension = dot != std::string_view::npos && dot > 0 && name.size() - dot <= longest_extension;
    const std::string_view extension = has_extension ? name.substr(dot) : std::string_view();
    std::string_view stem = name.substr(0, std::min(has_extension ? dot : name.size(),
                                                    max_file_name_bytes - extension.size()));
    while (!stem.empty() && (static_cast<unsigned char>(name[stem.size()]) & 0xc0) == 0x80) stem.remove_suffix(1);
    return std::string(trim_white_space(stem)) + std::string(extension);
}

std::string random_suffix() {
    std::random_device random;
    static constexpr char digits[] = "0123456789abcdef";
    std::string suffix;
    for (int word = 0; word < 2; ++word)
        for (unsigned value = random(), i = 0; i < 8; ++i, value >>= 4) suffix.push_back(digits[value & 15]);
    return suffix;
}

}  // namespace

std::string checked_mime_type(std::string_view mime_type) {
    const std::size_t slash = mime_type.find('/');
    if (slash == std::string_view::npos || !is_type_name(mime_type.substr(0, slash)) ||
        !is_type_name(mime_type.substr(slash + 1)))
        return "text/plain";
    std::string lower(mime_type);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string safe_file_name(std::string_view suggested, std::string_view mime_type) {
    std::string_view name = trim_white_space(suggested);
    // A leading dot would hide the file (and "." and ".." are no files at all).
    while (name.starts_with('.')) name = trim_white_space(name.substr(1));
    if (name.empty() || !is_plain_name(name))
        return "Untitled" + std::string(extension_for(mime_type));
    if (name.size() <= max_file_name_bytes) return std::string(name);
    return shortened(name);
}

Expected<Done, std::string> write_file_replacing(const std::string& path, std::string_view text) {
    const auto failed = [&](int error) {
        return unexpected("could not save " + path + ": " + std::generic_category().message(error));
    };
    const std::filesystem::path target(path);
    if (!target.is_absolute() || !target.has_filename())
        return unexpected("could not save " + path + ": not an absolute file path");

    // The temporary file is created only here, by us: never an existing file or a link.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        temporary = (target.parent_path() / (".quillmere-" + random_suffix() + ".part")).string();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) return failed(errno);
    }
    if (fd < 0) return failed(EEXIST);

    int error = 0;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) && ::fchmod(fd, existing.st_mode & 07777) != 0)
        error = errno;
    for (std::size_t written = 0; error == 0 && written < text.size();) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count >= 0) written += static_cast<std::size_t>(count);
        else if (errno != EINTR) error = errno;
    }
    // On disk before the rename, so a crash leaves the old file or the whole new one.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failed(error);
    }
    return Done{};
}

}  // namespace quillmere
