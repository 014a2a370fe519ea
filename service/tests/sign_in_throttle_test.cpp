// Password sign-in under attack: failures earn a wait per account and per client
// address, and only a few password hashes run at once.
#include "domain/sign_in_throttle.hpp"
#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

using SignInThrottleTest = ServiceTest;

// The account was made by a code sign-in and has no password yet, so the empty current password is
// accepted when setting one.
TEST_F(SignInThrottleTest, WrongGuessesEarnAWaitThatASuccessClears) {
    const std::string phone = "09121110001";
    const std::string token = sign_in(phone).access_token;
    ASSERT_EQ(call("POST", "/api/auth/me/password",
                   {{"current_password", ""}, {"new_password", "right-secret"}}, token)
                  .status,
              200);
    auto guess = [&](const std::string& typed, const std::string& password) {
        return call("POST", "/api/auth/login", {{"phone", typed}, {"password", password}});
    };

    // Exactly kFailuresPerIdentifier wrong guesses are answered 401. The next attempt is refused,
    // even with the right password.
    for (int i = 0; i < SignInThrottle::kFailuresPerIdentifier; ++i)
        EXPECT_EQ(guess(phone, "wrong-" + std::to_string(i)).status, 401) << i;
    // Now even the right password waits, however the number is typed.
    for (const std::string& typed : {phone, std::string("+989121110001")}) {
        Answer refused = guess(typed, "right-secret");
        EXPECT_EQ(refused.status, 429) << typed;
        // A missing Retry-After becomes 0, so EXPECT_GT reports it instead of std::stoi throwing
        // on an empty string.
        const int wait =
            std::stoi(refused.header("Retry-After").empty() ? "0" : refused.header("Retry-After"));
        EXPECT_GT(wait, 0) << typed;
        EXPECT_LE(wait, SignInThrottle::kWindowSeconds) << typed;
    }
    // Another account from the same address is not held up.
    EXPECT_EQ(guess("09121110002", "anything-1").status, 401);

    // The wait is read again because the clock has not moved. Advancing by wait - 1 leaves one
    // second. For example, with a wait of 300, advancing 299 still gives 429 and one more second
    // gives 200.
    const int wait = std::stoi(guess(phone, "right-secret").header("Retry-After"));
    app().advance_clock(wait - 1);
    EXPECT_EQ(guess(phone, "right-secret").status, 429) << "a second early";
    app().advance_clock(1);
    EXPECT_EQ(guess(phone, "right-secret").status, 200);
    // The success forgot the failures: a full allowance of wrong guesses again.
    for (int i = 0; i < SignInThrottle::kFailuresPerIdentifier; ++i)
        EXPECT_EQ(guess(phone, "wrong-again").status, 401) << i;
    // The allowance is used up again, so the next wrong guess is refused.
    EXPECT_EQ(guess(phone, "wrong-again").status, 429);
}

TEST_F(SignInThrottleTest, OneAddressGuessingManyAccountsWaitsToo) {
    int refused_at = -1;
    // Each attempt uses a fresh number, so each account sees only one failure. At most
    // kFailuresPerAddress + 1 attempts run, and refused_at stays -1 if none is refused.
    for (int i = 0; i <= SignInThrottle::kFailuresPerAddress && refused_at < 0; ++i) {
        const std::string phone = "0912222" + std::to_string(1000 + i);
        const int status =
            call("POST", "/api/auth/login", {{"phone", phone}, {"password", "guess-1234"}}).status;
        if (status == 429) {
            refused_at = i;
        } else {
            EXPECT_EQ(status, 401) << i;
        }
    }
    // The address allows kFailuresPerAddress failures, so the attempt right after them is the
    // first refused.
    EXPECT_EQ(refused_at, SignInThrottle::kFailuresPerAddress);
    // After a full window the address no longer blocks, and a number never tried gets an ordinary
    // 401.
    app().advance_clock(SignInThrottle::kWindowSeconds);
    EXPECT_EQ(
        call("POST", "/api/auth/login", {{"phone", "09122229999"}, {"password", "guess-1234"}})
            .status,
        401);
}

TEST_F(SignInThrottleTest, BeyondTheRunningHashesASignInIsAskedToComeBackInASecond) {
    // Each held HashPlace fills one of the kConcurrentHashes slots. Dropping it, as pop_back and
    // clear do, frees the slot.
    std::vector<SignInThrottle::HashPlace> held;
    for (int i = 0; i < SignInThrottle::kConcurrentHashes; ++i)
        held.push_back(app().sign_in_throttle().take_hash_place());
    Answer busy =
        call("POST", "/api/auth/login", {{"phone", "09123330001"}, {"password", "guess-1234"}});
    EXPECT_EQ(busy.status, 429);
    // This refusal always asks for exactly one second, unlike the wait earned by failures.
    EXPECT_EQ(busy.header("Retry-After"), "1");
    held.pop_back();
    EXPECT_EQ(
        call("POST", "/api/auth/login", {{"phone", "09123330001"}, {"password", "guess-1234"}})
            .status,
        401);
    // A refusal for lack of room is no failed guess.
    held.clear();
    // The loop starts at 1 because the 401 after a slot was freed already counted one failure,
    // while the busy 429 did not. So the remaining guesses still get 401.
    for (int i = 1; i < SignInThrottle::kFailuresPerIdentifier; ++i)
        EXPECT_EQ(
            call("POST", "/api/auth/login", {{"phone", "09123330001"}, {"password", "guess-1234"}})
                .status,
            401)
            << i;
}

}  // namespace
}  // namespace quillmere::service::testing
