/*
 * Keeps prepaid wallets: balance reads, paged history, and charges that start pending and are
 * settled once. start_charge writes a pending history row and a charges row, linked by
 * transaction_id and keyed by a random authority. settle_charge moves both rows to their end state
 * and credits the balance only when paid. Every path that reads or settles charges first expires
 * pending ones older than kChargeLifetimeSeconds, so a stale charge reads as failed and can no
 * longer be paid. set_balance is the administrator path and logs the difference as an adjustment.
 */
#include "domain/wallet.hpp"

#include "util/errors.hpp"
#include "util/text.hpp"
#include "util/crypto.hpp"
#include "util/time.hpp"

namespace quillmere::service {

namespace {

// Charges left pending past their lifetime end as failed, here and in the user's
// history, before anything reads or settles them.
void expire_stale_charges(App& app, SQLite::Database& c) {
    // Example: with now at 10,000 and a lifetime of 3,600, pending charges created at or before
    // 6,400 expire.
    const std::int64_t cutoff = app.now() - kChargeLifetimeSeconds;
    // The history rows must be updated first: their subquery selects charges still pending, which
    // the next statement turns failed, so after it this selection would find nothing.
    exec(c,
         "UPDATE wallet_transactions SET status = 'failed' WHERE id IN "
         "(SELECT transaction_id FROM charges WHERE status = 'pending' AND created_at <= ?)",
         cutoff);
    exec(c, "UPDATE charges SET status = 'failed' WHERE status = 'pending' AND created_at <= ?", cutoff);
}

// Runs the expiry in a write of its own for callers that then open only a read.
void expire_stale_charges(App& app) {
    app.db().write([&](SQLite::Database& c) { expire_stale_charges(app, c); });
}

}  // namespace

nlohmann::json wallet_balance(App& app, std::int64_t user_id) {
    return app.db().read([&](SQLite::Database& c) {
        return nlohmann::json{{"balance", scalar(c, "SELECT balance FROM users WHERE id = ?", user_id).value_or(0)}, {"currency", "IRR"}};
    });
}

nlohmann::json wallet_transactions(App& app, std::int64_t user_id, std::int64_t page, std::int64_t limit) {
    // Expiring before the read keeps the listed statuses from showing a charge still pending past
    // its lifetime.
    expire_stale_charges(app);
    return app.db().read([&](SQLite::Database& c) {
        nlohmann::json list = nlohmann::json::array();
        auto rows = query(c,
                          "SELECT id, type, description, amount, status, created_at FROM wallet_transactions WHERE user_id = ? "
                          "ORDER BY id DESC LIMIT ? OFFSET ?",
                          user_id, limit, (page - 1) * limit);
        while (rows.executeStep())
            list.push_back({{"id", id_text(rows.getColumn(0).getInt64())},
                            {"type", rows.getColumn(1).getString()},
                            {"description", rows.getColumn(2).getString()},
                            {"amount", rows.getColumn(3).getInt64()},
                            {"status", rows.getColumn(4).getString()},
                            {"created_at", iso8601(rows.getColumn(5).getInt64())}});
        // total counts all of the user's rows, not only this page, so the client can work out the
        // number of pages.
        const auto total = scalar(c, "SELECT COUNT(*) FROM wallet_transactions WHERE user_id = ?", user_id).value_or(0);
        return nlohmann::json{{"transactions", list}, {"total", total}, {"page", page}, {"limit", limit}};
    });
}

nlohmann::json start_charge(App& app, std::int64_t user_id, std::int64_t amount) {
    // Both bounds are inclusive: exactly 1,000,000 or 1,000,000,000 Rials is accepted.
    if (amount < kMinChargeRials || amount > kMaxChargeRials)
        throw invalid("The amount must be between 1,000,000 and 1,000,000,000 Rials");
    // Checked before anything is written, so a refused charge leaves no pending row.
    if (!app.config().sandbox_payments) throw ApiError(503, "Online payment is not available at the moment");
    const std::string authority = random_token(24);
    app.db().write([&](SQLite::Database& c) {
        exec(c, "INSERT INTO wallet_transactions (user_id, type, description, amount, status, created_at) VALUES (?, 'charge', ?, ?, 'pending', ?)",
             user_id, "Wallet charge: " + std::to_string(amount) + " Rials", amount, app.now());
        // getLastInsertRowid is read inside the same write, right after the history insert, so it
        // is that row's id that links the charge to its history entry.
        exec(c, "INSERT INTO charges (authority, user_id, amount, transaction_id, created_at) VALUES (?, ?, ?, ?, ?)", authority,
             user_id, amount, c.getLastInsertRowid(), app.now());
    });
    return {{"payment_url", "/api/wallet/mock-pay?authority=" + authority}, {"authority", authority}, {"amount", amount}};
}

std::optional<ChargeView> find_charge(App& app, const std::string& authority) {
    expire_stale_charges(app);
    return app.db().read([&](SQLite::Database& c) -> std::optional<ChargeView> {
        auto row = query(c, "SELECT amount, status FROM charges WHERE authority = ?", authority);
        if (!row.executeStep()) return std::nullopt;
        return ChargeView{row.getColumn(0).getInt64(), row.getColumn(1).getString()};
    });
}

std::optional<std::string> settle_charge(App& app, const std::string& authority, ChargeOutcome outcome) {
    return app.db().write([&](SQLite::Database& c) -> std::optional<std::string> {
        // Expiry runs inside the same write as the status check, so a charge past its lifetime is
        // failed first and cannot be paid late.
        expire_stale_charges(app, c);
        auto row = query(c, "SELECT user_id, amount, status, transaction_id FROM charges WHERE authority = ?", authority);
        if (!row.executeStep()) return std::nullopt;
        const std::string status = row.getColumn(2).getString();
        if (status != "pending") return status;  // single use: a settled charge never moves again
        const std::int64_t user_id = row.getColumn(0).getInt64(), amount = row.getColumn(1).getInt64();
        const std::int64_t transaction_id = row.getColumn(3).getInt64();
        // The charge takes the outcome's own name; the history row says "completed" for a payment
        // and uses the same word as the charge otherwise.
        const std::string next = outcome == ChargeOutcome::paid ? "paid" : (outcome == ChargeOutcome::cancelled ? "cancelled" : "failed");
        exec(c, "UPDATE charges SET status = ? WHERE authority = ?", next, authority);
        exec(c, "UPDATE wallet_transactions SET status = ? WHERE id = ?", outcome == ChargeOutcome::paid ? "completed" : next, transaction_id);
        // Credit happens only for paid, and only once, because a second call stops at the status
        // check above.
        if (outcome == ChargeOutcome::paid) exec(c, "UPDATE users SET balance = balance + ? WHERE id = ?", amount, user_id);
        return next;
    });
}

nlohmann::json verify_charge(App& app, std::int64_t user_id, const std::string& authority) {
    expire_stale_charges(app);
    return app.db().read([&](SQLite::Database& c) {
        // Matching on user_id as well makes another user's authority answer the same 404 as an
        // unknown one.
        auto row = query(c, "SELECT amount, status FROM charges WHERE authority = ? AND user_id = ?", authority, user_id);
        if (!row.executeStep()) throw not_found("Payment not found");
        const std::string status = row.getColumn(1).getString();
        // Only reads the charge; the balance reported is the user's current one, whatever this
        // charge did.
        return nlohmann::json{{"status", status},
                              {"success", status == "paid"},
                              {"amount", row.getColumn(0).getInt64()},
                              {"balance", scalar(c, "SELECT balance FROM users WHERE id = ?", user_id).value_or(0)}};
    });
}

void set_balance(App& app, std::int64_t user_id, std::int64_t balance, std::optional<std::int64_t> expected) {
    app.db().write([&](SQLite::Database& c) {
        auto old = scalar(c, "SELECT balance FROM users WHERE id = ?", user_id);
        // No row for the user means no balance, answered 404.
        if (!old) throw not_found("User not found");
        // Example: the administrator was shown 5,000, a top-up has since made it 7,000, so the
        // call answers 409 and nothing changes.
        if (expected && *expected != *old)
            throw ApiError(409, "The balance has changed since it was loaded. Reload the list and try again.");
        exec(c, "UPDATE users SET balance = ? WHERE id = ?", balance, user_id);
        // The adjustment records the difference, e.g. 7,000 set to 4,000 writes -3,000; setting
        // the same balance writes no history.
        if (balance != *old)
            exec(c, "INSERT INTO wallet_transactions (user_id, type, description, amount, status, created_at) VALUES (?, 'adjustment', 'Balance set by an administrator', ?, 'completed', ?)",
                 user_id, balance - *old, app.now());
    });
}

}  // namespace quillmere::service
