// What administrators read about people and money: users, a user's library,
// sales by book, every purchase event, and who is online.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/app.hpp"

namespace quillmere::service {

nlohmann::json user_library(App& app, std::int64_t user_id);
nlohmann::json sales_stats(App& app, std::int64_t limit);
nlohmann::json purchases_report(App& app, const std::optional<std::string>& q, const std::string& type, std::int64_t page,
                                std::int64_t limit);
nlohmann::json online_snapshot(App& app);

}  // namespace quillmere::service
