// Book groups (categories), tags and people, as administrators manage them.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/app.hpp"

namespace quillmere::service {

/** "categories" or "tags": the two lists with `name` and `sort_order`. */
enum class Taxonomy { categories, tags };

nlohmann::json list_taxonomy(App& app, Taxonomy kind);
nlohmann::json create_taxonomy(App& app, Taxonomy kind, const std::string& name, std::int64_t sort_order);
void update_taxonomy(App& app, Taxonomy kind, std::int64_t id, const std::optional<std::string>& name,
                     const std::optional<std::int64_t>& sort_order);
void delete_taxonomy(App& app, Taxonomy kind, std::int64_t id);
nlohmann::json search_tags(App& app, const std::optional<std::string>& q, std::int64_t limit);

nlohmann::json list_people(App& app, const std::optional<std::string>& search, std::int64_t limit, std::int64_t offset);
nlohmann::json search_people(App& app, const std::optional<std::string>& q, std::int64_t limit);
void delete_person(App& app, std::int64_t id);

}  // namespace quillmere::service
