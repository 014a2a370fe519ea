/*
 * Issues and checks one-time sign-in codes stored in otp_codes. code_target turns the channel and
 * the typed identifier into a CodeTarget whose key() names every row for that identifier.
 * request_code enforces the cooldown and hourly caps, retires older codes, stores an HMAC of a new
 * code and then delivers it. consume_code matches a typed code against the newest live row for
 * that key. Rows are marked consumed rather than deleted, so they still count toward the caps.
 */
#include "domain/otp.hpp"

#include "util/errors.hpp"
#include "domain/identity.hpp"
#include "util/crypto.hpp"

namespace quillmere::service {

namespace {

// The hash is keyed with the app secret and covers the target key, so the same six digits stored
// for two identifiers give different hashes. A stored hash therefore only matches under the key it
// was made for.
std::string code_hash(const App& app, const CodeTarget& target, const std::string& code) {
    return base64url_encode(hmac_sha256(app.secret(), target.key() + ":" + code));
}

ApiError too_many(const std::string& code, const std::string& message, std::int64_t wait) {
    // The wait is at least one second, so Retry-After never reads 0 or a negative number when the
    // oldest counted code is about to leave the window.
    wait = std::max<std::int64_t>(1, wait);
    return ApiError(429, {{"code", code}, {"message", message}, {"cooldown_seconds", wait}},
                    {{"Retry-After", std::to_string(wait)}});
}

}  // namespace

CodeTarget code_target(const App& app, const std::string& channel, const std::optional<std::string>& phone,
                       const std::optional<std::string>& email) {
    auto text_of = [](const std::optional<std::string>& value, const char* key) -> std::string {
        if (!value || value->empty()) throw invalid(std::string("'") + key + "' is required");
        return *value;
    };
    if (channel == "phone") {
        const std::string typed = text_of(phone, "phone");
        auto stored = normalise_phone(typed);
        if (!stored) throw invalid("Invalid phone number");
        return {channel, *stored, typed};
    }
    if (channel == "email") {
        // The flag is checked before the address, so with e-mail codes switched off even a request
        // without an address gets this message.
        if (!app.config().email_otp) throw invalid("Codes by e-mail are not available");
        const std::string typed = text_of(email, "email");
        auto stored = normalise_email(typed);
        if (!stored) throw invalid("Invalid e-mail address");
        return {channel, *stored, typed};
    }
    throw invalid("'channel' must be \"phone\" or \"email\"");
}

nlohmann::json request_code(App& app, const CodeTarget& target, const std::string& client_address) {
    const std::int64_t now = app.now();
    const std::int64_t cooldown = app.config().otp_cooldown_seconds;
    // random_below(1'000'000) gives 0 to 999999, left-padded to six digits: 42 becomes "000042".
    const std::string code = [] {
        std::string digits = std::to_string(random_below(1'000'000));
        return std::string(6 - digits.size(), '0') + digits;
    }();
    app.db().write([&](SQLite::Database& c) {
        // The newest code decides the cooldown; a refused request changes nothing.
        if (auto last = scalar(c, "SELECT MAX(created_at) FROM otp_codes WHERE target = ?", target.key());
            last && now - *last < cooldown)
            throw too_many("otp_cooldown", "A code was sent recently. Please wait before requesting another.",
                           cooldown - (now - *last));
        // Counts the codes created in the last hour for one column value. At the cap it asks the
        // caller to wait until the oldest of them is an hour old: an oldest code at now-3500 gives
        // 100 seconds.
        auto hourly = [&](const char* column, const std::string& value, int cap) {
            auto window = query(c, std::string("SELECT COUNT(*), MIN(created_at) FROM otp_codes WHERE ") + column +
                                       " = ? AND created_at > ?",
                                value, now - 3600);
            window.executeStep();
            if (window.getColumn(0).getInt() >= cap)
                throw too_many("otp_rate_limited", "Too many codes requested. Please try again later.",
                               window.getColumn(1).getInt64() + 3600 - now);
        };
        hourly("target", target.key(), app.config().otp_hourly_cap);
        // The per-address cap is four times the per-identifier one: with a cap of 5, one address
        // may ask for 20 codes an hour across all identifiers.
        hourly("client_address", client_address, app.config().otp_hourly_cap * 4);
        // Retiring earlier live codes means only the code inserted next stays unconsumed for this
        // target.
        exec(c, "UPDATE otp_codes SET consumed = 1 WHERE target = ? AND consumed = 0", target.key());
        exec(c, "INSERT INTO otp_codes (target, client_address, code_hash, created_at, expires_at) VALUES (?, ?, ?, ?, ?)",
             target.key(), client_address, code_hash(app, target, code), now, now + kCodeLifetimeSeconds);
    });
    // Delivery runs only after the write returns, so a refused request sends nothing and a sent
    // code is already stored.
    app.deliver_code(target.as_typed, code);
    return {{"message", "Code sent"},
            {"channel", target.channel},
            {"cooldown_seconds", cooldown},
            {"expires_in", kCodeLifetimeSeconds}};
}

void consume_code(App& app, const CodeTarget& target, const std::string& code) {
    const std::int64_t now = app.now();
    const bool accepted = app.db().write([&](SQLite::Database& c) {
        auto row = query(c,
                         "SELECT id, code_hash, attempts FROM otp_codes WHERE target = ? AND consumed = 0 AND "
                         "expires_at > ? ORDER BY id DESC LIMIT 1",
                         target.key(), now);
        if (!row.executeStep()) return false;
        const std::int64_t id = row.getColumn(0).getInt64();
        // A match consumes the row, so each code signs in only once.
        if (constant_time_equal(row.getColumn(1).getString(), code_hash(app, target, code))) {
            exec(c, "UPDATE otp_codes SET consumed = 1 WHERE id = ?", id);
            return true;
        }
        // A wrong try counts; the fifth one kills the code.
        exec(c, "UPDATE otp_codes SET attempts = attempts + 1, consumed = (attempts + 1 >= ?) WHERE id = ?",
             kCodeMaxAttempts, id);
        return false;
    });
    if (!accepted) throw unauthorized("Invalid or expired code");
}

}  // namespace quillmere::service
