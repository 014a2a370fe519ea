// One-time sign-in codes: random six digits, stored hashed, five minutes to live,
// five wrong tries, a resend cooldown and hourly caps per identifier and address
// (both set by flags).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/app.hpp"

namespace quillmere::service {

constexpr std::int64_t kCodeLifetimeSeconds = 300;
constexpr int kCodeMaxAttempts = 5;

struct CodeTarget {
    std::string channel;     // "phone" or "email"
    std::string normalised;  // stored form of the phone or address
    std::string as_typed;    // what the user typed (trimmed), for the outbox
    std::string key() const { return channel + ":" + normalised; }
};

/** Where a code goes: the channel ("phone" or "email") and what the user typed for it; 422 for bad input. */
CodeTarget code_target(const App& app, const std::string& channel, const std::optional<std::string>& phone,
                       const std::optional<std::string>& email);

/** Sends a new code unless the cooldown or a cap forbids it (429). */
nlohmann::json request_code(App& app, const CodeTarget& target, const std::string& client_address);

/** Consumes a matching live code; throws 401 for a wrong, dead or missing one. */
void consume_code(App& app, const CodeTarget& target, const std::string& code);

}  // namespace quillmere::service
