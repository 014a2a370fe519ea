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
/** A charge not settled within this time can no longer be paid; it ends as failed. */
constexpr std::int64_t kChargeLifetimeSeconds = 60 * 60;

nlohmann::json wallet_balance(App& app, std::int64_t user_id);
nlohmann::json wallet_transactions(App& app, std::int64_t user_id, std::int64_t page, std::int64_t limit);

/**
 * Opens a pending charge with a random single-use authority; answers payment_url.
 * Refused (503) when the service has no payment page to send the user to.
 */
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

/**
 * Sets a balance by administrator, recorded as an adjustment. With `expected`, the
 * balance the administrator was shown, a balance that moved since (a top-up, a
 * purchase) is left alone and the call refused with 409.
 */
void set_balance(App& app, std::int64_t user_id, std::int64_t balance, std::optional<std::int64_t> expected = std::nullopt);

}  // namespace quillmere::service
