/*
 * Writes JSON answers: send_json sets the status and the serialized body, and send_error wraps a
 * text in the {"detail": ...} envelope through it.
 */
#include "http/response.hpp"

namespace quillmere::service {

void send_json(httplib::Response& response, const nlohmann::json& body, int status) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void send_error(httplib::Response& response, int status, const std::string& detail) {
    send_json(response, {{"detail", detail}}, status);
}

}  // namespace quillmere::service
