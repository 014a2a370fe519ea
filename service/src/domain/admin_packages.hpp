// Package management for administrators: a priced set of books with a cover.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/admin_books.hpp"
#include "domain/app.hpp"

namespace quillmere::service {

/** The fields of a package request body, as read and range-checked by the HTTP layer. */
struct PackageChanges {
    Change<std::string> title;
    Change<std::optional<std::string>> description;
    Change<std::int64_t> price;
    Change<bool> published, featured;
    Change<std::optional<std::int64_t>> category_id;
    Change<std::vector<std::int64_t>> book_ids;
};

nlohmann::json create_package(App& app, const PackageChanges& changes);
nlohmann::json update_package(App& app, std::int64_t id, const PackageChanges& changes);
void delete_package(App& app, std::int64_t id);

/** A package as administrators see it (unpublished too); 404 when missing. */
nlohmann::json admin_package(App& app, std::int64_t id);
nlohmann::json admin_packages(App& app, const std::optional<std::string>& search);

}  // namespace quillmere::service
