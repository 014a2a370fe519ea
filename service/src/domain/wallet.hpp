// The prepaid wallet: balance, history, charges through the sandbox payment page.
// Only a charge that the payment page settled as paid ever credits a wallet.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/app.hpp"

namespace quillmere::service {

constexpr std::int64_t kMinChargeRials = 1'000'000;
constexpr std::int64_t kMaxChargeRials = 1'000'000'000;

nlohmann::json wallet_balance(App& app, std::int64_t user_id);
nlohmann::json wallet_transactions(App& app, std::int64_t user_id, std::int64_t page, std::int64_t limit);

/** Opens a pending charge with a random single-use authority; answers payment_url. */
nlohmann::json start_charge(App& app, std::int64_t user_id, std::int64_t amount);

struct ChargeView {
    std::int64_t amount = 0;
    std::string status;
};
std::optional<ChargeView> find_charge(App& app, const std::string& authority);

enum class ChargeOutcome { paid, cancelled, failed };

/** Settles a pending charge once; answers the status it ended in, or nullopt when unknown. */
std::optional<std::string> settle_charge(App& app, const std::string& authority, ChargeOutcome outcome);

/** The caller's charge status (never credits anything); 404 for another user's or unknown. */
nlohmann::json verify_charge(App& app, std::int64_t user_id, const std::string& authority);

/** Sets a balance by administrator, recorded as an adjustment. */
void set_balance(App& app, std::int64_t user_id, std::int64_t balance);

}  // namespace quillmere::service
