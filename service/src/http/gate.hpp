// Checks made before a request is routed: CORS for the app origin (preflight
// included), body size limits taken from Content-Length before the body is read,
// and the update-required answer for clients older than the configured minimum.
#pragma once

#include <httplib.h>

#include "config.hpp"

namespace quillmere::service {

constexpr std::size_t kMaxJsonBodyBytes = 1024 * 1024;

/**
 * The content security policy of every answer. The built interface loads its
 * scripts, styles and fonts from its own files and talks only to this service;
 * page images are blob: addresses and small assets may be inlined as data:.
 */
constexpr const char* kSitePolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; font-src 'self' data:; "
    "connect-src 'self'; object-src 'none'; base-uri 'self'; form-action 'self'; frame-ancestors 'none'";

/** True when the request was answered here and must not be routed further. */
bool answer_before_routing(const Config& config, const httplib::Request& request, httplib::Response& response);

/** -1, 0 or 1 comparing two X.Y.Z versions; nullopt when either does not parse. */
std::optional<int> compare_versions(const std::string& a, const std::string& b);

}  // namespace quillmere::service
