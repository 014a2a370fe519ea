// Buying from the wallet: single books, packages (which deliver their books at
// amount 0) and whole baskets. Each runs in one immediate transaction, so
// concurrent purchases can never overdraw a wallet and a failure leaves nothing.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "domain/app.hpp"

namespace quillmere::service {

nlohmann::json purchase_book(App& app, std::int64_t user_id, std::int64_t book_id);
nlohmann::json purchase_package(App& app, std::int64_t user_id, std::int64_t package_id);

/**
 * Buys every listed book and package the user does not own yet, all or nothing.
 * Owned items are skipped; books that a listed package brings are delivered with it.
 */
nlohmann::json checkout(App& app, std::int64_t user_id, const std::vector<std::int64_t>& book_ids,
                        const std::vector<std::int64_t>& package_ids);

}  // namespace quillmere::service
