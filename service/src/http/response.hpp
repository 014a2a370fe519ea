// The one way the service answers with JSON and with errors: {"detail": ...}.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

namespace quillmere::service {

void send_json(httplib::Response& response, const nlohmann::json& body, int status = 200);

/** Sends the error envelope with a text detail. */
void send_error(httplib::Response& response, int status, const std::string& detail);

}  // namespace quillmere::service
