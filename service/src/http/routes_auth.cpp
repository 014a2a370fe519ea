// /auth: options, one-time codes, password sign-in, registration, refresh, the
// user's own record, avatar, password and the presence heartbeat.
#include <filesystem>

#include "domain/accounts.hpp"
#include "domain/tokens.hpp"
#include "files/uploads.hpp"
#include "http/auth.hpp"
#include "http/input.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

namespace {

std::optional<std::string> optional_name(const JsonBody& body) { return body.text("name", 100); }

std::string code_of(const JsonBody& body) {
    const std::string code = body.required_text("code", 16);
    if (code.find_first_not_of("0123456789") != std::string::npos) throw invalid("'code' must contain only digits");
    return code;
}

}  // namespace

void register_auth_routes(Router& router) {
    App& app = router.app();

    router.get("/api/auth/options", [&app](const auto&, auto& res) {
        send_json(res, {{"email_otp_enabled", app.config().email_otp}});
    });

    router.post("/api/auth/otp/request", [&app](const auto& req, auto& res) {
        JsonBody body(req);
        send_json(res, request_code(app, code_target_from(app, body.raw()), req.remote_addr));
    });

    router.post("/api/auth/otp/verify", [&app](const auto& req, auto& res) {
        JsonBody body(req);
        const CodeTarget target = code_target_from(app, body.raw());
        const std::string code = code_of(body);
        const auto name = optional_name(body);
        consume_code(app, target, code);
        send_json(res, sign_in_with_code(app, target, name));
    });

    router.post("/api/auth/login", [&app](const auto& req, auto& res) {
        JsonBody body(req);
        auto identifier = body.text("phone", 254);
        if (!identifier || identifier->empty()) identifier = body.text("email", 254);
        if (!identifier || identifier->empty()) identifier = body.text("username", 254);
        if (!identifier || identifier->empty()) throw invalid("'phone' or 'email' is required");
        const auto password = body.text("password", kMaxPasswordLength, false);
        if (!password || password->empty()) throw invalid("'password' is required");
        send_json(res, sign_in_with_password(app, *identifier, *password));
    });

    // Registration with a password proves the number or address with a code first,
    // so nobody can claim someone else's phone and keep a password on it.
    router.post("/api/auth/register", [&app](const auto& req, auto& res) {
        JsonBody body(req);
        const CodeTarget target = code_target_from(app, body.raw());
        const auto password = body.text("password", kMaxPasswordLength, false);
        if (!password) throw invalid("'password' is required");
        check_new_password(*password);
        const std::string code = code_of(body);
        consume_code(app, target, code);
        send_json(res, register_account(app, target, optional_name(body), *password), 201);
    });

    router.post("/api/auth/refresh", [&app](const auto& req, auto& res) {
        JsonBody body(req);
        const auto token = body.text("refresh_token", 200);
        if (!token || token->empty()) throw invalid("'refresh_token' is required");
        send_json(res, rotate_refresh_token(app, *token));
    });

    router.get("/api/auth/me", [&app](const auto& req, auto& res) { send_json(res, user_record(require_user(app, req))); });

    // Only the name is the user's to change; role, balance, blocking, phone and
    // e-mail in the body are ignored.
    router.patch("/api/auth/me", [&app](const auto& req, auto& res) {
        const User user = require_user(app, req);
        JsonBody body(req);
        if (!body.has("name")) {
            send_json(res, user_record(user));
            return;
        }
        send_json(res, user_record(update_own_name(app, user.id, optional_name(body))));
    });

    router.upload("/api/auth/me/avatar", [&app](const auto& req, auto& res, const auto& reader) {
        const User user = require_user(app, req);
        Upload upload = receive_upload(app, req, reader, kMaxImageBytes);
        const std::string name = new_media_name("u" + std::to_string(user.id), image_extension(image_kind(upload.head)));
        const auto folder = app.data_dir() / "media" / "avatars";
        upload.file.move_to(folder / name);
        app.db().write([&](SQLite::Database& c) {
            exec(c, "UPDATE users SET avatar_path = ? WHERE id = ?", name, user.id);
        });
        if (user.avatar_path) {
            std::error_code ignored;
            if (auto old = media_file(folder, *user.avatar_path)) std::filesystem::remove(*old, ignored);
        }
        User updated = user;
        updated.avatar_path = name;
        nlohmann::json answer = user_record(updated);
        send_json(res, answer);
    });

    router.post("/api/auth/me/password", [&app](const auto& req, auto& res) {
        const User user = require_user(app, req);
        JsonBody body(req);
        const auto current = body.text("current_password", kMaxPasswordLength, false);
        const auto replacement = body.text("new_password", kMaxPasswordLength, false);
        if (!replacement) throw invalid("'new_password' is required");
        change_own_password(app, user.id, current.value_or(""), *replacement);
        send_json(res, {{"message", "Password changed"}});
    });

    router.post("/api/auth/presence/heartbeat", [&app](const auto& req, auto& res) {
        const User user = require_user(app, req);
        JsonBody body(req);
        std::string platform = body.text("platform", 20).value_or("");
        if (platform.empty()) platform = req.get_header_value("X-Quillmere-Client-Platform");
        if (platform != "android" && platform != "windows" && platform != "macos" && platform != "web") platform = "web";
        record_presence(app, user.id, platform);
        send_json(res, {{"ok", true}});
    });
}

}  // namespace quillmere::service
