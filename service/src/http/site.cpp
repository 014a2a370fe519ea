/*
 * Maps a request path onto a file under the site folder. safe_relative splits the path on '/' and
 * refuses risky segments. resolve_site_file builds the fallback candidates, and is_file_inside
 * accepts the first one that is a regular file whose canonical location lies under the canonical
 * root.
 */
#include "http/site.hpp"

#include <algorithm>
#include <map>
#include <vector>

namespace quillmere::service {

namespace fs = std::filesystem;

namespace {

/** The relative path, or nullopt when a segment could step outside the root. */
std::optional<fs::path> safe_relative(std::string_view request_path) {
    fs::path relative;
    std::size_t start = 0;
    // The loop runs once past the last '/', and empty and "." segments are dropped: "/a//./b"
    // gives the segments "", "a", "", "." and "b", and the result is a/b.
    while (start <= request_path.size()) {
        std::size_t end = request_path.find('/', start);
        if (end == std::string_view::npos) end = request_path.size();
        std::string_view segment = request_path.substr(start, end - start);
        if (segment == ".." || segment.find('\\') != std::string_view::npos ||
            segment.find('\0') != std::string_view::npos)
            return std::nullopt;
        if (!segment.empty() && segment != ".") relative /= std::string(segment);
        start = end + 1;
    }
    return relative;
}

bool is_file_inside(const fs::path& root, const fs::path& candidate) {
    std::error_code error;
    if (!fs::is_regular_file(candidate, error)) return false;
    // Both sides are canonicalised, which resolves symbolic links, so a link inside the folder
    // that points outside it is refused.
    const fs::path real_root = fs::canonical(root, error);
    if (error) return false;
    const fs::path real_file = fs::canonical(candidate, error);
    if (error) return false;
    // The comparison goes component by component, so a root of /srv/site does not contain
    // /srv/site2/x.
    auto [root_end, file_it] = std::mismatch(real_root.begin(), real_root.end(), real_file.begin(), real_file.end());
    return root_end == real_root.end();
}

}  // namespace

std::string content_type_for(const fs::path& path) {
    static const std::map<std::string, std::string> types{
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json"}, {".svg", "image/svg+xml"},
        {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
        {".webp", "image/webp"}, {".xml", "application/xml"},
        {".txt", "text/plain; charset=utf-8"}, {".woff2", "font/woff2"}, {".ico", "image/x-icon"},
    };
    std::string extension = path.extension().string();
    // The extension is lowercased, so "logo.PNG" maps to image/png; an unlisted extension gets
    // application/octet-stream.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto found = types.find(extension);
    return found == types.end() ? "application/octet-stream" : found->second;
}

std::optional<SiteFile> resolve_site_file(const fs::path& root, std::string_view request_path) {
    // A refused path leaves the entry page as the only candidate, so it is answered with
    // index.html rather than 404.
    auto relative = safe_relative(request_path);
    std::vector<fs::path> candidates;
    if (relative && !relative->empty()) {
        const fs::path base = root / *relative;
        // For "/books/12" the candidates are root/books/12, root/books/12.html and
        // root/books/12/index.html, tried in that order.
        candidates = {base, fs::path(base.string() + ".html"), base / "index.html"};
    }
    candidates.push_back(root / "index.html");
    for (const fs::path& candidate : candidates)
        if (is_file_inside(root, candidate)) return SiteFile{candidate, content_type_for(candidate)};
    return std::nullopt;
}

}  // namespace quillmere::service
