// Failures a handler can raise; the HTTP layer turns each into its status and the
// {"detail": ...} envelope. Messages here are meant for the user.
#pragma once

#include <nlohmann/json.hpp>
#include <map>
#include <stdexcept>
#include <string>

namespace quillmere::service {

struct ApiError : std::runtime_error {
    ApiError(int status_code, nlohmann::json detail_value, std::map<std::string, std::string> extra_headers = {})
        : std::runtime_error(detail_value.is_string() ? detail_value.get<std::string>() : detail_value.dump()),
          status(status_code), detail(std::move(detail_value)), headers(std::move(extra_headers)) {}
    int status;
    nlohmann::json detail;
    std::map<std::string, std::string> headers;
};

inline ApiError bad_request(const std::string& m) { return {400, m}; }
inline ApiError unauthorized(const std::string& m = "Not authenticated") { return {401, m}; }
inline ApiError payment_required(const std::string& m = "Insufficient wallet balance") { return {402, m}; }
inline ApiError forbidden(const std::string& m) { return {403, m}; }
inline ApiError not_found(const std::string& m = "Not Found") { return {404, m}; }
inline ApiError conflict(const std::string& m) { return {409, m}; }
inline ApiError too_large(const std::string& m) { return {413, m}; }
inline ApiError invalid(const std::string& m) { return {422, m}; }

}  // namespace quillmere::service
