// Buying from the wallet: single books, packages, baskets, and money under concurrency.
#include <atomic>
#include <thread>

#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

using CommerceTest = ServiceTest;


// The first purchase runs with a zero balance, so the 402 shows the price is checked before any
// charge. The later calls each pin one refusal code: 409 for a book already owned, 400 for the
// book added as "package_only", 404 for an unknown id, and 401 without a token.
TEST_F(CommerceTest, BuyingABookChargesTheWalletOnceAndMarksItOwned) {
    const std::string book = add_book("Orthodontics", 1'500'000);
    const std::string only_in_package = add_book("Bonus", 10, "package_only");
    Session user = sign_in("09122000001");
    const std::string& token = user.access_token;

    Answer poor = call("POST", "/api/books/" + book + "/purchase", nullptr, token);
    EXPECT_EQ(poor.status, 402);
    EXPECT_TRUE(poor.body["detail"].is_string());

    // A balance of 2,000,000 minus the price of 1,500,000 leaves the 500,000 checked below. That
    // figure also proves the refused second purchase (409) charged nothing.
    set_balance(user.user_id, 2'000'000);
    EXPECT_EQ(call("POST", "/api/books/" + book + "/purchase", nullptr, token).status, 200);
    EXPECT_EQ(call("POST", "/api/books/" + book + "/purchase", nullptr, token).status, 409);
    EXPECT_EQ(call("POST", "/api/books/" + only_in_package + "/purchase", nullptr, token).status, 400);
    EXPECT_EQ(call("POST", "/api/books/777777/purchase", nullptr, token).status, 404);
    EXPECT_EQ(call("POST", "/api/books/" + book + "/purchase").status, 401);

    EXPECT_EQ(call("GET", "/api/wallet/balance", nullptr, token).body["balance"], 500'000);
    EXPECT_EQ(call("GET", "/api/books/" + book, nullptr, token).body["owned"], true);
    Answer library = call("GET", "/api/books/my-library", nullptr, token);
    ASSERT_EQ(library.body["books"].size(), 1u);
    EXPECT_EQ(library.body["books"][0]["id"], book);
    // Index 0 holds the purchase just made. Its amount is the full price as a negative number, so
    // a purchase is recorded as a debit.
    Answer history = call("GET", "/api/wallet/transactions", nullptr, token);
    EXPECT_EQ(history.body["transactions"][0]["type"], "purchase");
    EXPECT_EQ(history.body["transactions"][0]["description"], "Purchase: Orthodontics");
    EXPECT_EQ(history.body["transactions"][0]["amount"], -1'500'000);

    // Another user's library and wallet stay their own.
    Session other = sign_in("09122000002");
    // A user who bought nothing sees an empty library and a zero balance, so ownership and balance
    // are kept per user.
    EXPECT_EQ(call("GET", "/api/books/my-library", nullptr, other.access_token).body["books"].size(), 0u);
    EXPECT_EQ(call("GET", "/api/wallet/balance", nullptr, other.access_token).body["balance"], 0);
}

// Book A alone costs 1,500, more than the balance of 1,000, so the 402 is expected. The package
// then succeeds on the same 1,000, which shows its own price is charged, not the sum of its books
// (1,500 + 900).
TEST_F(CommerceTest, APackageDeliversItsBooksAtAmountZero) {
    const std::string a = add_book("A", 1'500), b = add_book("B", 900, "package_only");
    const std::string package = add_package("Pack", 1'000, {a, b});
    Session user = sign_in("09122000003");
    set_balance(user.user_id, 1'000);
    EXPECT_EQ(call("POST", "/api/books/" + a + "/purchase", nullptr, user.access_token).status, 402);
    Answer bought = call("POST", "/api/packages/" + package + "/purchase", nullptr, user.access_token);
    ASSERT_EQ(bought.status, 200) << bought.raw;
    // 1,000 − 1,000 leaves exactly 0.
    EXPECT_EQ(bought.body["balance"], 0);
    EXPECT_EQ(call("POST", "/api/packages/" + package + "/purchase", nullptr, user.access_token).status, 409);
    EXPECT_EQ(call("GET", "/api/packages/" + package, nullptr, user.access_token).body["owned"], true);
    // Both books count as owned, including B, which is package-only and cannot be bought alone.
    EXPECT_EQ(call("GET", "/api/books/my-library", nullptr, user.access_token).body["books"].size(), 2u);
    // Reads the purchases table directly. group_concat joins each row's amount, so "0,0" means one
    // row per book in the package, each at amount 0.
    const auto amounts = app().db().read([](SQLite::Database& c) {
        return c.execAndGet("SELECT group_concat(amount) FROM purchases").getString();
    });
    EXPECT_EQ(amounts, "0,0");
}

TEST_F(CommerceTest, CheckoutIsAllOrNothingAndSkipsWhatIsOwned) {
    const std::string owned = add_book("Owned", 100), fresh = add_book("Fresh", 300), inside = add_book("Inside", 400);
    const std::string package = add_package("Bundle", 500, {inside});
    Session user = sign_in("09122000004");
    set_balance(user.user_id, 100);
    // "Owned" costs the whole balance of 100, so the wallet is at 0 before either basket.
    ASSERT_EQ(call("POST", "/api/books/" + owned + "/purchase", nullptr, user.access_token).status, 200);

    // 800 needed, 0 left: nothing is bought, nothing is charged.
    json basket{{"book_ids", {owned, fresh, inside}}, {"package_ids", {package}}};
    // The basket needs 300 for Fresh plus 500 for the package: Inside comes with the package and
    // Owned is skipped, 800 in all. Against a balance of 0 it must fail whole, so the library
    // still holds only Owned.
    EXPECT_EQ(call("POST", "/api/cart/checkout", basket, user.access_token).status, 402);
    EXPECT_EQ(call("GET", "/api/books/my-library", nullptr, user.access_token).body["books"].size(), 1u);

    // With exactly 800 the same basket succeeds and leaves the wallet at 0.
    set_balance(user.user_id, 800);
    Answer done = call("POST", "/api/cart/checkout", basket, user.access_token);
    ASSERT_EQ(done.status, 200) << done.raw;
    EXPECT_EQ(done.body["success"], true);
    EXPECT_EQ(done.body["skipped_owned"], json::array({owned}));
    EXPECT_EQ(done.body["purchased_packages"][0]["package_id"], package);
    EXPECT_EQ(done.body["purchased"].size(), 2u) << "the fresh book and the one the package brought";
    EXPECT_EQ(done.body["balance"], 0);

    struct Case {
        json body;
        int status;
    };
    // Each case is a separate checkout. An empty basket, a string instead of an array, a
    // non-numeric id and a negative id are rejected as 422; an unknown numeric id is 404. The last
    // case re-buys the owned package and gets 200 although the balance is 0.
    for (const Case& c : std::vector<Case>{
             {{{"book_ids", json::array()}, {"package_ids", json::array()}}, 422},
             {{{"book_ids", "1"}}, 422},
             {{{"book_ids", {"abc"}}}, 422},
             {{{"book_ids", {-4}}}, 422},
             {{{"book_ids", {"99999"}}}, 404},
             {{{"package_ids", {package}}}, 200},
         })
        EXPECT_EQ(call("POST", "/api/cart/checkout", c.body, user.access_token).status, c.status) << c.body.dump();
}

// The balance is 7 × 1,000 + 999 = 7,999, enough for exactly seven books at 1,000. An overdraw or
// a lost update would show as an eighth success or as a final balance other than 999.
TEST_F(CommerceTest, FiftyConcurrentCheckoutsNeverOverdrawTheWallet) {
    constexpr int kAttempts = 50, kAffordable = 7;
    std::vector<std::string> books;
    for (int i = 0; i < kAttempts; ++i) books.push_back(add_book("Book " + std::to_string(i), 1'000));
    Session user = sign_in("09122000005");
    set_balance(user.user_id, kAffordable * 1'000 + 999);

    // Every client connects first, then all send their checkout at once.
    std::atomic<int> succeeded{0}, refused{0}, connected{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kAttempts; ++i) {
        // Each thread has its own client and buys a different book, so a 402 can come only from
        // the balance, never from ownership.
        threads.emplace_back([&, i] {
            httplib::Client http("127.0.0.1", port());
            http.set_keep_alive(true);
            http.set_read_timeout(60, 0);
            // Waits for the server with up to five health probes, 50 ms apart. The thread goes on
            // even if all of them fail.
            for (int tries = 0; tries < 5 && !http.Get("/api/health"); ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Every thread spins until all 50 have counted in, so the checkouts are sent at nearly
            // the same moment and contend for the wallet.
            ++connected;
            while (connected.load() < kAttempts) std::this_thread::yield();
            httplib::Headers headers{{"Authorization", "Bearer " + user.access_token}};
            auto result = http.Post("/api/cart/checkout", headers, json{{"book_ids", {books[static_cast<std::size_t>(i)]}}}.dump(), "application/json");
            // Any status other than 200 or 402, or a transport error, fails the test with the
            // status and body or the error text.
            if (result && result->status == 200) ++succeeded;
            else if (result && result->status == 402) ++refused;
            else ADD_FAILURE() << (result ? std::to_string(result->status) + " " + result->body : httplib::to_string(result.error()));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(succeeded.load(), kAffordable);
    EXPECT_EQ(refused.load(), kAttempts - kAffordable);
    EXPECT_EQ(call("GET", "/api/wallet/balance", nullptr, user.access_token).body["balance"], 999);
    EXPECT_EQ(call("GET", "/api/books/my-library", nullptr, user.access_token).body["books"].size(),
              static_cast<std::size_t>(kAffordable));
    // The database's integrity check must still pass after the concurrent writes.
    EXPECT_EQ(app().db().integrity_check(), "ok");
}

}  // namespace
}  // namespace quillmere::service::testing
