// Checks made before a request is routed: CORS for the app origin (preflight
// included), body size limits taken from Content-Length before the body is read,
// and the update-required answer for clients older than the configured minimum.
#pragma once

#include <httplib.h>

#include "config.hpp"

namespace quillmere::service {

constexpr std::size_t kMaxJsonBodyBytes = 1024 * 1024;

/** True when the request was answered here and must not be routed further. */
bool answer_before_routing(const Config& config, const httplib::Request& request, httplib::Response& response);

/** -1, 0 or 1 comparing two X.Y.Z versions; nullopt when either does not parse. */
std::optional<int> compare_versions(const std::string& a, const std::string& b);

}  // namespace quillmere::service
