// Packages: bundles of books sold at one price.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/catalogue.hpp"

namespace quillmere::service {

struct PackageQuery {
    std::optional<std::string> search;
    std::optional<std::int64_t> book_id;
    std::optional<std::int64_t> category_id;
    bool include_unpublished = false;
};

/** Package records with `book_ids`, `book_count` and, for a signed-in viewer, `owned`. */
nlohmann::json list_packages(SQLite::Database& c, const PackageQuery& query, const Viewer& viewer);

/** One package with its `books`; nullopt when missing or (for non-admins) unpublished. */
std::optional<nlohmann::json> find_package(SQLite::Database& c, std::int64_t id, const Viewer& viewer, bool include_unpublished);

nlohmann::json list_packages(App& app, const PackageQuery& query, const Viewer& viewer);
/** A package for a viewer (unpublished ones for administrators only); 404 otherwise. */
nlohmann::json package_for(App& app, std::int64_t id, const Viewer& viewer);

bool owns_package(SQLite::Database& c, std::int64_t user_id, std::int64_t package_id);

}  // namespace quillmere::service
