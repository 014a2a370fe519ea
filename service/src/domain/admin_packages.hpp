// Package management for administrators.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "domain/app.hpp"

namespace quillmere::service {

nlohmann::json create_package(App& app, const nlohmann::json& body);
nlohmann::json update_package(App& app, std::int64_t id, const nlohmann::json& body);
void delete_package(App& app, std::int64_t id);

}  // namespace quillmere::service
