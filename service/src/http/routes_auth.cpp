// /auth: options, one-time codes, password sign-in, registration, refresh, sign-out, the
// user's own record, avatar, password and the presence heartbeat.
#include "domain/accounts.hpp"
#include "domain/book_media.hpp"
#include "domain/tokens.hpp"
#include "http/input.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

namespace {

// The display name is optional and at most 100. Verification, registration and the PATCH of /me
// share this reader.
std::optional<std::string> optional_name(const JsonBody& body) { return body.text("name", 100); }

std::string code_of(const JsonBody& body) {
    const std::string code = body.required_text("code", 16);
    // Only ASCII digits pass. For example, "12a4" is rejected, while "0042" stays text, so its
    // leading zeros are kept.
    if (code.find_first_not_of("0123456789") != std::string::npos) throw invalid("'code' must contain only digits");
    return code;
}

CodeTarget target_of(const App& app, const JsonBody& body) {
    const auto channel = body.text("channel", 20);
    // The channel defaults to "phone" when the body names none. Phone and e-mail are both passed
    // as optionals, and code_target decides which one applies.
    return code_target(app, channel.value_or("phone"), body.text("phone", 254), body.text("email", 254));
}

}  // namespace

std::vector<Route> auth_routes() {
    return {
        {"GET", "/api/auth/options", Access::anyone, Body::none,
         [](App& app, const auto&, auto& res, const Caller&) {
             send_json(res, {{"email_otp_enabled", app.config().email_otp}});
         }},
        {"POST", "/api/auth/otp/request", Access::anyone, Body::json,
         [](App& app, const auto& req, auto& res, const Caller&) {
             // The client's remote address goes to request_code along with the target.
             send_json(res, request_code(app, target_of(app, JsonBody(req)), req.remote_addr));
         }},
        {"POST", "/api/auth/otp/verify", Access::anyone, Body::json,
         [](App& app, const auto& req, auto& res, const Caller&) {
             JsonBody body(req);
             const CodeTarget target = target_of(app, body);
             // The target, the code and the name are all parsed before consume_code runs, so
             // malformed input fails without spending the code.
             const std::string code = code_of(body);
             const auto name = optional_name(body);
             consume_code(app, target, code);
             // The sign-in is reached only if consume_code returns rather than throws.
             send_json(res, sign_in_with_code(app, target, name));
         }},
        {"POST", "/api/auth/login", Access::anyone, Body::json,
         [](App& app, const auto& req, auto& res, const Caller&) {
             JsonBody body(req);
             auto identifier = body.text("phone", 254);
             // An empty value counts as missing, so the fallback order is phone, then email, then
             // username. For example, {"phone":"","email":"a@b"} signs in with the e-mail.
             if (!identifier || identifier->empty()) identifier = body.text("email", 254);
             if (!identifier || identifier->empty()) identifier = body.text("username", 254);
             if (!identifier || identifier->empty()) throw invalid("'phone' or 'email' is required");
             const auto password = body.text("password", kMaxPasswordLength, false);
             // A missing or empty password is rejected before any lookup is made.
             if (!password || password->empty()) throw invalid("'password' is required");
             send_json(res, sign_in_with_password(app, *identifier, *password, req.remote_addr));
         }},
        // Registration with a password proves the number or address with a code first,
        // so nobody can claim someone else's phone and keep a password on it.
        {"POST", "/api/auth/register", Access::anyone, Body::json,
         [](App& app, const auto& req, auto& res, const Caller&) {
             JsonBody body(req);
             const CodeTarget target = target_of(app, body);
             const auto password = body.text("password", kMaxPasswordLength, false);
             if (!password) throw invalid("'password' is required");
             // The password rules are checked before the code is read or consumed, so a password
             // that fails them does not spend the one-time code.
             check_new_password(*password);
             const std::string code = code_of(body);
             consume_code(app, target, code);
             // A successful registration answers with 201 Created.
             send_json(res, register_account(app, target, optional_name(body), *password), 201);
         }},
        {"POST", "/api/auth/refresh", Access::anyone, Body::json,
         [](App& app, const auto& req, auto& res, const Caller&) {
             const auto token = JsonBody(req).text("refresh_token", 200);
             // An empty token is treated like a missing one.
             if (!token || token->empty()) throw invalid("'refresh_token' is required");
             send_json(res, rotate_refresh_token(app, *token));
         }},
        // Signing out: the session's refresh token stops working. Whether it existed is
        // not told, so the call reveals nothing about tokens.
        {"POST", "/api/auth/logout", Access::anyone, Body::json,
         [](App& app, const auto& req, auto& res, const Caller&) {
             const auto token = JsonBody(req).text("refresh_token", 200);
             if (!token || token->empty()) throw invalid("'refresh_token' is required");
             end_session(app, *token);
             // The answer is 204 with no body in every case that gets this far.
             res.status = 204;
         }},
        {"GET", "/api/auth/me", Access::user, Body::none,
         [](App&, const auto&, auto& res, const Caller& caller) { send_json(res, user_record(*caller)); }},
        // Only the name is the user's to change; role, balance, blocking, phone and
        // e-mail in the body are ignored.
        {"PATCH", "/api/auth/me", Access::user, Body::json,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             JsonBody body(req);
             // Without a "name" key the current record is returned unchanged. With the key
             // present, its optional value is passed to update_own_name.
             if (!body.has("name")) return send_json(res, user_record(*caller));
             send_json(res, user_record(update_own_name(app, caller->id, optional_name(body))));
         }},
        {"/api/auth/me/avatar", Access::user,
         [](App& app, const auto& req, auto& res, const Caller& caller, const auto& reader) {
             // This route uses the reader form of Route, without a method or body kind. The file
             // is received through the content reader into upload_folder and is capped at
             // kMaxImageBytes.
             Upload upload = receive_file(req, reader, upload_folder(app), kMaxImageBytes);
             // store_avatar returns the updated user, and that user is what gets serialized.
             send_json(res, user_record(store_avatar(app, *caller, upload)));
         }},
        {"POST", "/api/auth/me/password", Access::user, Body::json,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             JsonBody body(req);
             // A missing current password is passed on as an empty string, so change_own_password
             // decides whether one is needed.
             const auto current = body.text("current_password", kMaxPasswordLength, false);
             const auto replacement = body.text("new_password", kMaxPasswordLength, false);
             // Only a missing new password is rejected here; its rules are left to
             // change_own_password.
             if (!replacement) throw invalid("'new_password' is required");
             // The client may name its own session's refresh token to stay signed in there.
             change_own_password(app, caller->id, current.value_or(""), *replacement, body.text("refresh_token", 200));
             send_json(res, {{"message", "Password changed"}});
         }},
        {"POST", "/api/auth/presence/heartbeat", Access::user, Body::json,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             // A platform named in the body wins. When it is empty or absent, the
             // X-Quillmere-Client-Platform header is used, and httplib yields an empty string when
             // that header is missing too.
             std::string platform = JsonBody(req).text("platform", 20).value_or("");
             if (platform.empty()) platform = req.get_header_value("X-Quillmere-Client-Platform");
             // The presence is recorded under the caller's id.
             record_presence(app, caller->id, platform);
             send_json(res, {{"ok", true}});
         }},
    };
}

}  // namespace quillmere::service
