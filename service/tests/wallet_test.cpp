// Charging the wallet through the sandbox payment page.
#include "service_fixture.hpp"

#include "domain/wallet.hpp"
#include "storage/database.hpp"

namespace quillmere::service::testing {
namespace {

// Turns on the sandbox payment page that these tests settle charges on.
class WalletTest : public ServiceTest {
protected:
    void configure(Config& config) override {
        config.sandbox_payments = true;
        // One test advances the clock past a charge's lifetime; tokens lasting twice as long keep
        // the user signed in through it.
        config.access_token_seconds = 2 * kChargeLifetimeSeconds;  // sessions outlive the charges here
    }
};

using WalletWithoutSandboxTest = ServiceTest;

// Takes everything after the first "authority=" in the payment URL; that marker is 10 characters
// long.
std::string authority_of(const json& charge) {
    const std::string url = charge["payment_url"];
    return url.substr(url.find("authority=") + 10);
}

TEST_F(WalletTest, ChargeAmountsOutsideTheLimitsAre422) {
    Session user = sign_in("09123000001");
    // These fail: just below 1,000,000 and just above 1,000,000,000, a negative, a numeric string,
    // 1,500,000.5 and null. So the amount must be a JSON integer within those bounds.
    for (const json& amount : {json(999'999), json(1'000'000'001), json(-5), json("2000000"), json(1.5e6 + 0.5), json(nullptr)})
        EXPECT_EQ(call("POST", "/api/wallet/charge", {{"amount", amount}}, user.access_token).status, 422) << amount.dump();
    // With no token the answer is 401, even for an amount at the lower bound.
    EXPECT_EQ(call("POST", "/api/wallet/charge", {{"amount", 1'000'000}}).status, 401);
    // 1,500,001 is a whole number inside the bounds, so it is accepted where 1,500,000.5 was not.
    Answer ok = call("POST", "/api/wallet/charge", {{"amount", 1'500'001}}, user.access_token);
    ASSERT_EQ(ok.status, 200);
    // rfind at position 0 is a prefix check: the URL must start with the relative path of the
    // sandbox page.
    EXPECT_EQ(ok.body["payment_url"].get<std::string>().rfind("/api/wallet/mock-pay?authority=", 0), 0u);
}

TEST_F(WalletTest, OnlyAPaymentSettledOnThePageCreditsTheWalletAndOnlyOnce) {
    Session user = sign_in("09123000002");
    const std::string authority = authority_of(call("POST", "/api/wallet/charge", {{"amount", 5'000'000}}, user.access_token).body);

    auto page = client().Get("/api/wallet/mock-pay?authority=" + authority);
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("5,000,000 Rials"), std::string::npos);
    EXPECT_NE(page->body.find("value=\"pay\""), std::string::npos);
    EXPECT_EQ(page->get_header_value_count("Content-Security-Policy"), 1u) << "its own policy replaces the site's";

    // Verifying a pending charge credits nothing.
    EXPECT_EQ(call("POST", "/api/wallet/verify", {{"authority", authority}}, user.access_token).body["status"], "pending");
    EXPECT_EQ(call("GET", "/api/wallet/balance", nullptr, user.access_token).body["balance"], 0);

    // The page's form posts url-encoded fields. The 303 sends the browser on to the wallet page
    // with a GET.
    auto paid = client().Post("/api/wallet/mock-pay", "authority=" + authority + "&action=pay", "application/x-www-form-urlencoded");
    ASSERT_EQ(paid->status, 303);
    EXPECT_EQ(paid->get_header_value("Location"), "/wallet?payment=success");
    // A second pay on the same authority still reports success, but the balance below shows it
    // credited once.
    auto again = client().Post("/api/wallet/mock-pay", "authority=" + authority + "&action=pay", "application/x-www-form-urlencoded");
    EXPECT_EQ(again->get_header_value("Location"), "/wallet?payment=success");
    EXPECT_EQ(call("GET", "/api/wallet/balance", nullptr, user.access_token).body["balance"], 5'000'000);
    EXPECT_EQ(call("GET", "/api/wallet/transactions", nullptr, user.access_token).body["transactions"][0]["status"], "completed");

    Session other = sign_in("09123000003");
    // Another user verifying the same authority gets 404, as if the charge did not exist.
    EXPECT_EQ(call("POST", "/api/wallet/verify", {{"authority", authority}}, other.access_token).status, 404);
    EXPECT_EQ(client().Get("/api/wallet/mock-pay?authority=made-up")->status, 404);
    EXPECT_EQ(client().Post("/api/wallet/mock-pay", "authority=made-up&action=pay", "application/x-www-form-urlencoded")->status, 404);
}

TEST_F(WalletTest, CancelledAndFailedPaymentsReturnToTheWalletWithoutCredit) {
    Session user = sign_in("09123000004");
    struct Case {
        const char* action;
        const char* location;
        const char* status;
    };
    // Each case opens its own charge. transactions[0] is the newest, so each check sees the charge
    // just settled.
    for (const Case& c : {Case{"cancel", "/wallet?payment=cancelled", "cancelled"}, Case{"fail", "/wallet?payment=failed", "failed"}}) {
        const std::string authority = authority_of(call("POST", "/api/wallet/charge", {{"amount", 2'000'000}}, user.access_token).body);
        auto settled = client().Post("/api/wallet/mock-pay", "authority=" + authority + "&action=" + c.action,
                                     "application/x-www-form-urlencoded");
        EXPECT_EQ(settled->get_header_value("Location"), c.location);
        auto late_pay = client().Post("/api/wallet/mock-pay", "authority=" + authority + "&action=pay", "application/x-www-form-urlencoded");
        EXPECT_EQ(late_pay->get_header_value("Location"), c.location) << "a settled charge cannot be paid later";
        EXPECT_EQ(call("GET", "/api/wallet/transactions", nullptr, user.access_token).body["transactions"][0]["status"], c.status);
    }
    EXPECT_EQ(call("GET", "/api/wallet/balance", nullptr, user.access_token).body["balance"], 0);
}

// The fixture's default settings leave the sandbox off.
TEST_F(WalletWithoutSandboxTest, NoPaymentPageExistsAndNoChargeIsOpened) {
    Session user = sign_in("09123000005");
    Answer charge = call("POST", "/api/wallet/charge", {{"amount", 2'000'000}}, user.access_token);
    // The refusal carries a text detail, and no transaction row is written.
    EXPECT_EQ(charge.status, 503);
    EXPECT_TRUE(charge.body["detail"].is_string());
    EXPECT_EQ(call("GET", "/api/wallet/transactions", nullptr, user.access_token).body["total"], 0);

    // Even a charge that exists (opened while payments were possible) cannot be settled here.
    const std::string authority = "a" + std::string(31, 'b');
    // The rows are built as a charge would be: a pending transaction, then a charge linked to it
    // through getLastInsertRowid. That id must be read before any other insert on the connection.
    app().db().write([&](SQLite::Database& c) {
        exec(c, "INSERT INTO wallet_transactions (user_id, type, description, amount, status, created_at) "
                "VALUES (?, 'charge', 'Wallet charge', 2000000, 'pending', ?)", std::stoll(user.user_id), app().now());
        exec(c, "INSERT INTO charges (authority, user_id, amount, transaction_id, created_at) VALUES (?, ?, 2000000, ?, ?)", authority,
             std::stoll(user.user_id), c.getLastInsertRowid(), app().now());
    });
    // With the sandbox off, both showing and posting the page give 404, even for a real authority.
    EXPECT_EQ(client().Get("/api/wallet/mock-pay?authority=" + authority)->status, 404);
    EXPECT_EQ(client().Post("/api/wallet/mock-pay", "authority=" + authority + "&action=pay", "application/x-www-form-urlencoded")->status, 404);
    EXPECT_EQ(call("GET", "/api/wallet/balance", nullptr, user.access_token).body["balance"], 0);
}

TEST_F(WalletTest, AChargeLeftPendingForAnHourCanNoLongerBePaid) {
    Session user = sign_in("09123000006");
    const std::string expired = authority_of(call("POST", "/api/wallet/charge", {{"amount", 3'000'000}}, user.access_token).body);
    // The clock stops 60 seconds before the first charge expires, and the second charge opens
    // then. Adding 120 more puts the first 60 seconds past its lifetime and leaves the second only
    // 120 seconds old.
    app().advance_clock(kChargeLifetimeSeconds - 60);
    const std::string recent = authority_of(call("POST", "/api/wallet/charge", {{"amount", 4'000'000}}, user.access_token).body);
    app().advance_clock(120);  // the first charge is now past its lifetime, the second is not

    auto page = client().Get("/api/wallet/mock-pay?authority=" + expired);
    ASSERT_EQ(page->status, 200);
    // An expired charge still gets its page, with status 200, but without the pay control.
    EXPECT_EQ(page->body.find("value=\"pay\""), std::string::npos) << "an expired charge offers no Pay button";
    auto late = client().Post("/api/wallet/mock-pay", "authority=" + expired + "&action=pay", "application/x-www-form-urlencoded");
    // Paying an expired charge marks it failed, and verify then reports that.
    EXPECT_EQ(late->get_header_value("Location"), "/wallet?payment=failed");
    EXPECT_EQ(call("POST", "/api/wallet/verify", {{"authority", expired}}, user.access_token).body["status"], "failed");

    auto paid = client().Post("/api/wallet/mock-pay", "authority=" + recent + "&action=pay", "application/x-www-form-urlencoded");
    EXPECT_EQ(paid->get_header_value("Location"), "/wallet?payment=success");
    EXPECT_EQ(call("GET", "/api/wallet/balance", nullptr, user.access_token).body["balance"], 4'000'000);
    // The history is newest first: the recent charge completed, and the expired one failed.
    const json history = call("GET", "/api/wallet/transactions", nullptr, user.access_token).body["transactions"];
    EXPECT_EQ(history[0]["status"], "completed");
    EXPECT_EQ(history[1]["status"], "failed");
}

}  // namespace
}  // namespace quillmere::service::testing
