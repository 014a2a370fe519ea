// /admin users, reports and presence; every route refuses customers.
#include "domain/accounts.hpp"
#include "domain/errors.hpp"
#include "domain/reports.hpp"
#include "domain/wallet.hpp"
#include "http/auth.hpp"
#include "http/input.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"
#include "util/crypto.hpp"

namespace quillmere::service {

void register_admin_user_routes(Router& router) {
    App& app = router.app();

    router.get("/api/admin/users", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        send_json(res, list_users(app, query_text(req, "search")));
    });

    router.get(R"(/api/admin/users/(\d{1,18}))", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        const std::int64_t id = path_id(req);
        send_json(res, app.db().read([&](SQLite::Database& c) {
            auto user = find_user(c, id);
            if (!user) throw not_found("User not found");
            return admin_user_record(c, *user);
        }));
    });

    router.patch(R"(/api/admin/users/(\d{1,18})/role)", [&app](const auto& req, auto& res) {
        const User admin = require_admin(app, req);
        const std::int64_t id = path_id(req);
        JsonBody body(req);
        const std::string role = body.required_text("role", 20);
        if (role != "admin" && role != "customer") throw invalid("'role' must be admin or customer");
        if (id == admin.id && role != "admin") throw bad_request("You cannot remove your own administrator access");
        const int changed = app.db().write([&](SQLite::Database& c) { return exec(c, "UPDATE users SET role = ? WHERE id = ?", role, id); });
        if (changed == 0) throw not_found("User not found");
        send_json(res, {{"id", id_text(id)}, {"role", role}});
    });

    router.patch(R"(/api/admin/users/(\d{1,18})/balance)", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        const std::int64_t id = path_id(req);
        const auto balance = query_integer(req, "balance", 0, kMaxRials);
        if (!balance) throw invalid("'balance' is required");
        set_balance(app, id, *balance);
        send_json(res, {{"id", id_text(id)}, {"balance", *balance}});
    });

    router.patch(R"(/api/admin/users/(\d{1,18})/block)", [&app](const auto& req, auto& res) {
        const User admin = require_admin(app, req);
        const std::int64_t id = path_id(req);
        const auto blocked = query_boolean(req, "blocked");
        if (!blocked) throw invalid("'blocked' must be true or false");
        if (id == admin.id && *blocked) throw bad_request("You cannot block your own account");
        const int changed = app.db().write([&](SQLite::Database& c) {
            const int count = exec(c, "UPDATE users SET is_blocked = ? WHERE id = ?", *blocked, id);
            // A blocked user's sessions end with their refresh tokens.
            if (*blocked) exec(c, "UPDATE refresh_tokens SET revoked = 1 WHERE user_id = ?", id);
            return count;
        });
        if (changed == 0) throw not_found("User not found");
        send_json(res, {{"id", id_text(id)}, {"is_blocked", *blocked}});
    });

    router.patch(R"(/api/admin/users/(\d{1,18})/password)", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        const std::int64_t id = path_id(req);
        JsonBody body(req);
        const auto password = body.text("new_password", kMaxPasswordLength, false);
        if (!password) throw invalid("'new_password' is required");
        check_new_password(*password);
        const std::string hash = hash_password(*password);
        const int changed = app.db().write([&](SQLite::Database& c) { return exec(c, "UPDATE users SET password_hash = ? WHERE id = ?", hash, id); });
        if (changed == 0) throw not_found("User not found");
        send_json(res, {{"message", "Password updated"}});
    });

    router.get(R"(/api/admin/users/(\d{1,18})/library)", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        send_json(res, user_library(app, path_id(req)));
    });

    router.get("/api/admin/online", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        send_json(res, online_snapshot(app));
    });

    router.get("/api/admin/stats/sales", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        send_json(res, sales_stats(app, query_integer(req, "limit", 1, 500).value_or(20)));
    });

    router.get("/api/admin/purchases", [&app](const auto& req, auto& res) {
        require_admin(app, req);
        send_json(res, purchases_report(app, query_text(req, "q"), query_text(req, "type", 20).value_or("all"),
                                        query_integer(req, "page", 1, 1'000'000).value_or(1),
                                        query_integer(req, "limit", 1, 200).value_or(50)));
    });
}

}  // namespace quillmere::service
