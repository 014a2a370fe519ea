// Serves the built web site from a folder, with the same fallbacks as the
// desktop host: the path, the path + ".html", the path + "/index.html", then
// the entry page, so that client-side routes load the interface.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::service {

struct SiteFile {
    std::filesystem::path path;
    std::string content_type;
};

/** Finds the file that answers a decoded request path; never leaves `root`. */
std::optional<SiteFile> resolve_site_file(const std::filesystem::path& root, std::string_view request_path);

std::string content_type_for(const std::filesystem::path& path);

}  // namespace quillmere::service
