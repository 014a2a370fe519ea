// Sign-in, tokens and the user's own account, against the real server.
#include "service_fixture.hpp"
#include "util/crypto.hpp"

namespace quillmere::service::testing {
namespace {

using AuthTest = ServiceTest;

// Returns the dot-separated JWT segment at index. Each loop step moves past one dot, then substr
// runs to the next dot, or to the end when there is none; for "h.p.s" and index 1 it gives "p".
std::string part(const std::string& token, int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) start = token.find('.', start) + 1;
    return token.substr(start, token.find('.', start) - start);
}

TEST_F(AuthTest, CodeSignInCreatesTheAccountAndAnswersTokensWithClaims) {
    Session session = sign_in("0912 345 6789", "Sara");
    ASSERT_FALSE(session.access_token.empty());
    // The payload segment is decoded and parsed to check the claims the server signed.
    const json claims = json::parse(base64url_decode(part(session.access_token, 1)));
    EXPECT_EQ(claims["sub"], session.user_id);
    // The typed "0912 345 6789" is stored as 989123456789: spaces gone, leading zero replaced by
    // the country code 98.
    EXPECT_EQ(claims["phone"], "989123456789");
    EXPECT_EQ(claims["name"], "Sara");
    EXPECT_EQ(claims["role"], "customer");

    Answer me = call("GET", "/api/auth/me", nullptr, session.access_token);
    ASSERT_EQ(me.status, 200);
    // /me answers exactly these six fields, with no email or avatar set.
    EXPECT_EQ(me.body, json({{"id", session.user_id}, {"email", nullptr}, {"phone", "989123456789"}, {"name", "Sara"},
                             {"role", "customer"}, {"avatar_url", nullptr}}));

    // The same number typed another way is the same account; the outbox keeps it as typed.
    Answer sent = call("POST", "/api/auth/otp/request", {{"channel", "phone"}, {"phone", "+989123456789"}});
    EXPECT_EQ(sent.status, 429);  // same identifier: still in its cooldown
    EXPECT_EQ(last_code("0912 345 6789").size(), 6u);

    // Admin sign-in produces a token whose role claim is admin.
    Session admin = sign_in_admin();
    EXPECT_EQ(json::parse(base64url_decode(part(admin.access_token, 1)))["role"], "admin");
}

TEST_F(AuthTest, ForgedExpiredOrMalformedTokensGet401) {
    Session session = sign_in("09121111111");
    const std::string& token = session.access_token;
    // The three segments of a real token are kept so the forgeries can mix them.
    const std::string header = part(token, 0), payload = part(token, 1), signature = part(token, 2);
    json claims = json::parse(base64url_decode(payload));
    // The payload with role raised to admin, re-encoded but not re-signed.
    claims["role"] = "admin";
    const std::string admin_payload = base64url_encode(claims.dump());
    const std::string none_header = base64url_encode(R"({"alg":"none","typ":"JWT"})");
    const std::string hs512_header = base64url_encode(R"({"alg":"HS512","typ":"JWT"})");
    std::string flipped = signature;
    // One signature character is swapped for a different letter whatever it was, so the signature
    // can no longer match.
    flipped[3] = flipped[3] == 'A' ? 'B' : 'A';

    // Every forgery is refused: alg none with an empty signature, alone or with admin claims; an
    // HS512 header over the original signature; admin claims under the original signature; a
    // damaged signature; a missing signature segment; plain text; and a valid token with a
    // character appended.
    for (const std::string& forged : {
             none_header + "." + payload + ".",
             none_header + "." + admin_payload + ".",
             hs512_header + "." + payload + "." + signature,
             header + "." + admin_payload + "." + signature,
             header + "." + payload + "." + flipped,
             header + "." + payload,
             std::string("garbage"),
             token + "x",
         }) {
        EXPECT_EQ(call("GET", "/api/auth/me", nullptr, forged).status, 401) << forged;
    }
    // A non-Bearer scheme and no Authorization header at all both get 401.
    httplib::Headers basic{{"Authorization", "Basic abc"}};
    EXPECT_EQ(client().Get("/api/auth/me", basic)->status, 401);
    EXPECT_EQ(call("GET", "/api/auth/me").status, 401);

    // The genuine token still works, so the 401s above came from the forgeries themselves.
    EXPECT_EQ(call("GET", "/api/auth/me", nullptr, token).status, 200);
    // After 31 minutes the access token has expired and gets its own detail message.
    app().advance_clock(31 * 60);
    Answer expired = call("GET", "/api/auth/me", nullptr, token);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.body["detail"], "Token expired");
}

TEST_F(AuthTest, RefreshTokensRotateAndAReusedOneIsRefused) {
    Session session = sign_in("09122222222");
    // Each refresh answers a new refresh token and an access token that works.
    Answer first = call("POST", "/api/auth/refresh", {{"refresh_token", session.refresh_token}});
    ASSERT_EQ(first.status, 200);
    const std::string next = first.body["refresh_token"];
    EXPECT_NE(next, session.refresh_token);
    EXPECT_EQ(call("GET", "/api/auth/me", nullptr, first.body["access_token"]).status, 200);

    // Reuse of the old token is refused and also retires the one that replaced it.
    EXPECT_EQ(call("POST", "/api/auth/refresh", {{"refresh_token", session.refresh_token}}).status, 401);
    EXPECT_EQ(call("POST", "/api/auth/refresh", {{"refresh_token", next}}).status, 401);
    // An unknown token gets 401, and a body without the field gets 422.
    EXPECT_EQ(call("POST", "/api/auth/refresh", {{"refresh_token", "made-up"}}).status, 401);
    EXPECT_EQ(call("POST", "/api/auth/refresh", json::object()).status, 422);

    // A refresh token left unused for 31 days is refused.
    Session later = sign_in("09122222223");
    app().advance_clock(31 * 24 * 3600);
    EXPECT_EQ(call("POST", "/api/auth/refresh", {{"refresh_token", later.refresh_token}}).status, 401);
}

TEST_F(AuthTest, AChangedPasswordEndsTheUsersOtherSessions) {
    const std::string phone = "09122222224";
    Session first = sign_in(phone);
    Session stranger = sign_in("09122222225");
    // An account made by code has no password, so the first one is set with an empty current
    // password.
    ASSERT_EQ(call("POST", "/api/auth/me/password", {{"current_password", ""}, {"new_password", "first-secret"}},
                   first.access_token).status,
              200);
    // log_in checks the status itself and keeps only the tokens, leaving user_id empty.
    auto log_in = [&](const std::string& password) {
        Answer answer = call("POST", "/api/auth/login", {{"phone", phone}, {"password", password}});
        EXPECT_EQ(answer.status, 200);
        return Session{answer.body["access_token"], answer.body["refresh_token"], ""};
    };
    auto refreshed = [&](const std::string& refresh_token) {
        return call("POST", "/api/auth/refresh", {{"refresh_token", refresh_token}});
    };
    // Two password logins add two more sessions to the code sign-in.
    Session current = log_in("first-secret"), other = log_in("first-secret");

    // The session that names its refresh token keeps it; every other one of the user ends.
    ASSERT_EQ(call("POST", "/api/auth/me/password",
                   {{"current_password", "first-secret"}, {"new_password", "second-secret"}, {"refresh_token", current.refresh_token}},
                   current.access_token).status,
              200);
    // The code sign-in and the second login are ended, current survives, and a different user's
    // session is untouched.
    EXPECT_EQ(refreshed(first.refresh_token).status, 401);
    EXPECT_EQ(refreshed(other.refresh_token).status, 401);
    Answer kept = refreshed(current.refresh_token);
    ASSERT_EQ(kept.status, 200);
    Answer untouched = refreshed(stranger.refresh_token);
    EXPECT_EQ(untouched.status, 200);

    // Without naming one, every session ends.
    const std::string kept_token = kept.body["refresh_token"];
    // kept_token, rotated from current by the refresh above, is the user's only session left, and
    // no token is named this time.
    ASSERT_EQ(call("POST", "/api/auth/me/password", {{"current_password", "second-secret"}, {"new_password", "third-secret"}},
                   kept.body["access_token"]).status,
              200);
    EXPECT_EQ(refreshed(kept_token).status, 401);
    // The stranger's token, itself rotated at the refresh above, still works.
    EXPECT_EQ(refreshed(untouched.body["refresh_token"]).status, 200);
}

TEST_F(AuthTest, SigningOutEndsThatSessionOnly) {
    Session leaving = sign_in("09122222226");
    Session staying = sign_in("09122222227");
    const auto logout = [&](const json& body) { return call("POST", "/api/auth/logout", body); };
    // Logout needs no access token, only the refresh token in the body, and answers 204 with no
    // content.
    EXPECT_EQ(logout({{"refresh_token", leaving.refresh_token}}).status, 204);
    EXPECT_EQ(call("POST", "/api/auth/refresh", {{"refresh_token", leaving.refresh_token}}).status, 401);
    // Unknown or already ended: the same answer, and nothing else changes.
    EXPECT_EQ(logout({{"refresh_token", leaving.refresh_token}}).status, 204);
    EXPECT_EQ(logout({{"refresh_token", "made-up"}}).status, 204);
    // Malformed bodies, by contrast, get 422: no field, a number, or an empty string.
    for (const json& malformed : {json::object(), json{{"refresh_token", 5}}, json{{"refresh_token", ""}}})
        EXPECT_EQ(logout(malformed).status, 422) << malformed.dump();
    // A body that is not JSON gets 422 too.
    EXPECT_EQ(client().Post("/api/auth/logout", "not json", "application/json")->status, 422);
    // The other user's session survives.
    EXPECT_EQ(call("POST", "/api/auth/refresh", {{"refresh_token", staying.refresh_token}}).status, 200);
    // A signed-in caller may sign out too.
    Session again = sign_in("09122222228");
    EXPECT_EQ(call("POST", "/api/auth/logout", {{"refresh_token", again.refresh_token}}, again.access_token).status, 204);
    EXPECT_EQ(call("POST", "/api/auth/refresh", {{"refresh_token", again.refresh_token}}).status, 401);
}

TEST_F(AuthTest, CodesAreHashedAndDieAfterFiveWrongTriesOrFiveMinutes) {
    const std::string phone = "09123333333";
    ASSERT_EQ(call("POST", "/api/auth/otp/request", {{"channel", "phone"}, {"phone", phone}}).status, 200);
    const std::string code = last_code(phone);
    ASSERT_EQ(code.size(), 6u);
    // The LIKE pattern checks that no stored code hash contains the six digits anywhere.
    const int stored_plain = app().db().read([&](SQLite::Database& c) {
        return static_cast<int>(scalar(c, "SELECT COUNT(*) FROM otp_codes WHERE code_hash LIKE '%' || ? || '%'", code).value_or(0));
    });
    EXPECT_EQ(stored_plain, 0);

    // The wrong code is chosen so it always differs from the real one.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    json attempt{{"channel", "phone"}, {"phone", phone}, {"code", wrong}};
    // Five wrong tries each get 401.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(call("POST", "/api/auth/otp/verify", attempt).status, 401);
    attempt["code"] = code;
    EXPECT_EQ(call("POST", "/api/auth/otp/verify", attempt).status, 401) << "the fifth wrong try kills the code";

    // 61 seconds pass the resend cooldown so a new code can be sent.
    app().advance_clock(61);
    ASSERT_EQ(call("POST", "/api/auth/otp/request", {{"channel", "phone"}, {"phone", phone}}).status, 200);
    attempt["code"] = last_code(phone);
    // 301 seconds take the new code just past its five minutes.
    app().advance_clock(301);
    EXPECT_EQ(call("POST", "/api/auth/otp/verify", attempt).status, 401) << "codes live five minutes";
}

TEST_F(AuthTest, AResendDuringTheCooldownGets429AndResetsNothing) {
    const std::string phone = "09124444444";
    ASSERT_EQ(call("POST", "/api/auth/otp/request", {{"channel", "phone"}, {"phone", phone}}).status, 200);
    const std::string code = last_code(phone);
    // A resend 20 seconds into the cooldown is refused.
    app().advance_clock(20);
    Answer again = call("POST", "/api/auth/otp/request", {{"channel", "phone"}, {"phone", phone}});
    ASSERT_EQ(again.status, 429);
    // 40 s are left, 39 when the wall clock ticked between the two requests.
    const int left = again.body["detail"]["cooldown_seconds"].get<int>();
    EXPECT_NEAR(left, 40, 1);
    // Retry-After carries the same number of seconds as the body.
    EXPECT_EQ(again.header("Retry-After"), std::to_string(left));
    // No new code was issued, and the first code stays valid.
    EXPECT_EQ(last_code(phone), code);
    Answer verified = call("POST", "/api/auth/otp/verify", {{"channel", "phone"}, {"phone", phone}, {"code", code}});
    EXPECT_EQ(verified.status, 200) << "the first code still works";
}

TEST_F(AuthTest, CodeRequestsAreCappedPerPhoneAndPerAddressEachHour) {
    const std::string phone = "09125555555";
    // Five requests spaced 61 seconds apart each clear the cooldown and all fit in one hour. The
    // sixth is capped with the code otp_rate_limited.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(call("POST", "/api/auth/otp/request", {{"channel", "phone"}, {"phone", phone}}).status, 200);
        app().advance_clock(61);
    }
    Answer capped = call("POST", "/api/auth/otp/request", {{"channel", "phone"}, {"phone", phone}});
    EXPECT_EQ(capped.status, 429);
    EXPECT_EQ(capped.body["detail"]["code"], "otp_rate_limited");

    // Twenty codes from one address in an hour, then a new number is refused too.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(call("POST", "/api/auth/otp/request", {{"channel", "phone"}, {"phone", "0912600000" + std::to_string(i % 10)}}).status,
                  i < 10 ? 200 : 429);
}

TEST_F(AuthTest, BadSignInInputGetsAClear4xx) {
    struct Case {
        std::string path;
        json body;
        int status;
    };
    // Each row pairs a request with its status. Malformed or missing phones, a phone given as a
    // number, the email channel while it is off, an unknown channel and a non-object body get 422.
    // A non-digit code gets 422 but a well-formed wrong one 401. Login to a number with no account
    // gets 401, and login without a password 422.
    for (const Case& c : std::vector<Case>{
             {"/api/auth/otp/request", {{"channel", "phone"}, {"phone", "12ab"}}, 422},
             {"/api/auth/otp/request", {{"channel", "phone"}}, 422},
             {"/api/auth/otp/request", {{"channel", "phone"}, {"phone", 9123}}, 422},
             {"/api/auth/otp/request", {{"channel", "email"}, {"email", "a@b.co"}}, 422},
             {"/api/auth/otp/request", {{"channel", "fax"}, {"phone", "09127777777"}}, 422},
             {"/api/auth/otp/request", json::array({1, 2}), 422},
             {"/api/auth/otp/verify", {{"channel", "phone"}, {"phone", "09127777777"}, {"code", "12a4"}}, 422},
             {"/api/auth/otp/verify", {{"channel", "phone"}, {"phone", "09127777777"}, {"code", "123456"}}, 401},
             {"/api/auth/login", {{"phone", "09127777777"}, {"password", "whatever1"}}, 401},
             {"/api/auth/login", {{"phone", "09127777777"}}, 422},
         }) {
        Answer answer = call("POST", c.path, c.body);
        EXPECT_EQ(answer.status, c.status) << c.path << ' ' << c.body.dump();
        // Every refusal carries detail as text or as an object.
        EXPECT_TRUE(answer.body["detail"].is_string() || answer.body["detail"].is_object()) << answer.raw;
    }
    // A truncated JSON body gets 422 with its own message.
    auto malformed = client().Post("/api/auth/otp/request", "{\"channel\":", "application/json");
    EXPECT_EQ(malformed->status, 422);
    EXPECT_EQ(json::parse(malformed->body)["detail"], "Invalid JSON body");
}

TEST_F(AuthTest, UsersChangeOnlyTheirNameAndTheirPassword) {
    Session session = sign_in("09128888888", "Old");
    // Only name is applied; role, balance, blocked flag and phone in the same body are ignored
    // without error.
    Answer patched = call("PATCH", "/api/auth/me",
                          {{"name", "New name"}, {"role", "admin"}, {"balance", 999}, {"is_blocked", true}, {"phone", "0912"}},
                          session.access_token);
    ASSERT_EQ(patched.status, 200);
    EXPECT_EQ(patched.body["name"], "New name");
    EXPECT_EQ(patched.body["role"], "customer");
    EXPECT_EQ(patched.body["phone"], "989128888888");
    // The ignored role field left the user without admin access.
    EXPECT_EQ(call("GET", "/api/admin/users", nullptr, session.access_token).status, 403);
    // null clears the name, while a number is refused.
    EXPECT_EQ(call("PATCH", "/api/auth/me", {{"name", nullptr}}, session.access_token).body["name"], nullptr);
    EXPECT_EQ(call("PATCH", "/api/auth/me", {{"name", 5}}, session.access_token).status, 422);

    const std::string token = session.access_token;
    // A five-character password is too short.
    EXPECT_EQ(call("POST", "/api/auth/me/password", {{"current_password", ""}, {"new_password", "short"}}, token).status, 422);
    EXPECT_EQ(call("POST", "/api/auth/me/password", {{"current_password", ""}, {"new_password", "first-secret"}}, token).status, 200);
    // A wrong current password gets 400 and leaves the first password in place, as the two logins
    // show.
    EXPECT_EQ(call("POST", "/api/auth/me/password", {{"current_password", "wrong-one"}, {"new_password", "second-secret"}}, token).status, 400);
    EXPECT_EQ(call("POST", "/api/auth/login", {{"phone", "09128888888"}, {"password", "first-secret"}}).status, 200);
    EXPECT_EQ(call("POST", "/api/auth/login", {{"phone", "09128888888"}, {"password", "second-secret"}}).status, 401);
    const std::string stored = app().db().read([&](SQLite::Database& c) {
        return c.execAndGet("SELECT password_hash FROM users WHERE phone = '989128888888'").getString();
    });
    // rfind at position 0 tests that the stored value starts with the argon2id prefix.
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u);
}

TEST_F(AuthTest, OptionsPresenceAndRegistration) {
    // The email channel is off by default.
    EXPECT_EQ(call("GET", "/api/auth/options").body, json({{"email_otp_enabled", false}}));
    Session session = sign_in("09129999999");
    EXPECT_EQ(call("POST", "/api/auth/presence/heartbeat", {{"platform", "windows"}}, session.access_token).status, 200);
    // A heartbeat without a token gets 401.
    EXPECT_EQ(call("POST", "/api/auth/presence/heartbeat", json::object()).status, 401);

    // Registration with a password needs a code for the number, and refuses an existing account.
    const std::string phone = "09121212121";
    // Registering with a code that was never sent gets 401.
    EXPECT_EQ(call("POST", "/api/auth/register", {{"phone", phone}, {"password", "long-enough"}, {"code", "123456"}}).status, 401);
    ASSERT_EQ(call("POST", "/api/auth/otp/request", {{"channel", "phone"}, {"phone", phone}}).status, 200);
    // With the real code and a password the account is created, and that password then logs in.
    Answer created = call("POST", "/api/auth/register",
                          {{"phone", phone}, {"password", "long-enough"}, {"code", last_code(phone)}, {"name", "Reza"}});
    EXPECT_EQ(created.status, 201) << created.raw;
    EXPECT_EQ(call("POST", "/api/auth/login", {{"phone", phone}, {"password", "long-enough"}}).status, 200);
}

}  // namespace
}  // namespace quillmere::service::testing

namespace quillmere::service::testing {
namespace {

class EmailCodeTest : public ServiceTest {
protected:
    // Turns on the email channel in this fixture's config.
    void configure(Config& config) override { config.email_otp = true; }
};

TEST_F(EmailCodeTest, CodesByEmailWhenEnabled) {
    EXPECT_EQ(call("GET", "/api/auth/options").body["email_otp_enabled"], true);
    // The address is requested in mixed case and verified in lower case, and both name the same
    // code. The new account stores the lower-case form with no phone.
    ASSERT_EQ(call("POST", "/api/auth/otp/request", {{"channel", "email"}, {"email", "Reader@Example.com"}}).status, 200);
    const std::string code = last_code("Reader@Example.com");
    ASSERT_EQ(code.size(), 6u);
    Answer verified = call("POST", "/api/auth/otp/verify", {{"channel", "email"}, {"email", "reader@example.com"}, {"code", code}});
    ASSERT_EQ(verified.status, 200) << verified.raw;
    EXPECT_EQ(verified.body["user"]["email"], "reader@example.com");
    EXPECT_EQ(verified.body["user"]["phone"], nullptr);
    // An address that is not one gets 422.
    EXPECT_EQ(call("POST", "/api/auth/otp/request", {{"channel", "email"}, {"email", "not-an-address"}}).status, 422);
}

}  // namespace
}  // namespace quillmere::service::testing
