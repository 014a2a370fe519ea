#include "http/gate.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <regex>

#include "files/uploads.hpp"
#include "http/response.hpp"

namespace quillmere::service {

namespace {

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::optional<std::array<long, 3>> parse_version(const std::string& text) {
    std::array<long, 3> parts{};
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        auto [next, error] = std::from_chars(cursor, end, parts[static_cast<std::size_t>(i)]);
        if (error != std::errc() || parts[static_cast<std::size_t>(i)] < 0) return std::nullopt;
        cursor = next;
        if (i < 2) {
            if (cursor == end || *cursor != '.') return std::nullopt;
            ++cursor;
        }
    }
    // Anything after the patch number (a pre-release tag) is ignored.
    return parts;
}

/** The body limit of a request; only the upload routes themselves take files. */
std::size_t upload_limit(const httplib::Request& request) {
    static const std::regex pdf(R"(/api/admin/books/\d{1,18}/upload-pdf)");
    static const std::regex image(R"(/api/admin/(books|packages)/\d{1,18}/upload-cover|/api/auth/me/avatar)");
    if (request.method != "POST") return kMaxJsonBodyBytes;
    if (std::regex_match(request.path, pdf)) return kMaxPdfBytes + 64 * 1024;
    if (std::regex_match(request.path, image)) return kMaxImageBytes + 64 * 1024;
    return kMaxJsonBodyBytes;
}

void add_cors_headers(const Config& config, const httplib::Request& request, httplib::Response& response) {
    const std::string origin = request.get_header_value("Origin");
    if (origin.empty() || std::find(config.allow_origins.begin(), config.allow_origins.end(), origin) == config.allow_origins.end())
        return;
    response.set_header("Access-Control-Allow-Origin", origin);
    response.set_header("Vary", "Origin");
    response.set_header("Access-Control-Expose-Headers", "Retry-After, Content-Disposition");
    if (request.method == "OPTIONS") {
        response.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
        response.set_header("Access-Control-Allow-Headers",
                            "Authorization, Content-Type, X-Quillmere-Client-Platform, X-Quillmere-Client-Version");
        response.set_header("Access-Control-Max-Age", "600");
    }
}

bool version_exempt(const std::string& path) {
    return path == "/api/health" || starts_with(path, "/api/app/") || starts_with(path, "/api/wallet/mock-pay");
}

bool chunked(const httplib::Request& request) {
    return request.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
}

void treat_unstated_body_as_empty(const httplib::Request& request) {
    if (request.has_header("Content-Length") || chunked(request)) return;
    // Browsers send a PATCH or DELETE without a body with neither header; the
    // server would otherwise wait for the connection to close to find the body's
    // end, and answer 400 once its read timed out. The request object is the
    // server's own, not a constant, so the header can be added here.
    const_cast<httplib::Request&>(request).set_header("Content-Length", "0");
}

}  // namespace

std::optional<int> compare_versions(const std::string& a, const std::string& b) {
    auto left = parse_version(a), right = parse_version(b);
    if (!left || !right) return std::nullopt;
    return *left < *right ? -1 : (*left > *right ? 1 : 0);
}

bool answer_before_routing(const Config& config, const httplib::Request& request, httplib::Response& response) {
    treat_unstated_body_as_empty(request);
    // Every answer, site page or API, is neither sniffed into another type nor framed
    // by other sites, and runs nothing but the interface's own files.
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Content-Security-Policy", kSitePolicy);
    const bool api = starts_with(request.path, "/api/") || request.path == "/api";
    if (!api) {
        // The site and the files take no bodies: refuse one before it is read, instead of
        // letting the server take it into memory up to its global limit.
        if (chunked(request) || request.get_header_value("Content-Length") != "0") {
            send_json(response, {{"detail", "This address takes no request body"}}, 413);
            response.set_header("Connection", "close");
            return true;
        }
        return false;
    }
    add_cors_headers(config, request, response);
    if (request.method == "OPTIONS") {
        response.status = 204;
        return true;
    }

    const std::size_t limit = upload_limit(request);
    if (request.has_header("Content-Length")) {
        std::size_t length = 0;
        const std::string text = request.get_header_value("Content-Length");
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
        if (error != std::errc() || length > limit) {
            send_json(response, {{"detail", "The request body is too large"}}, 413);
            response.set_header("Connection", "close");
            return true;
        }
    } else if (limit == kMaxJsonBodyBytes && chunked(request)) {
        // JSON bodies must state their length so that they can be refused before they are read.
        send_json(response, {{"detail", "A Content-Length is required"}}, 411);
        response.set_header("Connection", "close");
        return true;
    }

    if (!version_exempt(request.path)) {
        const std::string platform = request.get_header_value("X-Quillmere-Client-Platform");
        const std::string version = request.get_header_value("X-Quillmere-Client-Version");
        auto minimum = config.min_client_versions.find(platform);
        if (minimum != config.min_client_versions.end() && compare_versions(version, minimum->second).value_or(0) < 0) {
            send_json(response,
                      {{"detail",
                        {{"code", "app_update_required"},
                         {"platform", platform},
                         {"client_version", version},
                         {"min_version", minimum->second},
                         {"message_en", "This version of the app is no longer supported. Please update to continue."},
                         {"message_fa", "این نسخه از برنامه دیگر پشتیبانی نمی‌شود. لطفاً برای ادامه، برنامه را به‌روز کنید."}}}},
                      403);
            return true;
        }
    }
    return false;
}

}  // namespace quillmere::service
