// /admin users, reports and presence; the table lets only administrators in.
#include "domain/admin_users.hpp"
#include "domain/accounts.hpp"
#include "domain/money.hpp"
#include "domain/reports.hpp"
#include "domain/wallet.hpp"
#include "http/input.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"
#include "util/text.hpp"

namespace quillmere::service {

// Every route here is declared with Access::admin. Each handler only parses path, query or JSON
// input, calls one domain function and sends its result as JSON. The path regexes allow 1 to 18
// digits, so any matched id fits a signed 64-bit integer.
std::vector<Route> admin_user_routes() {
    return {
        {"GET", "/api/admin/users", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) { send_json(res, list_users(app, query_text(req, "search"))); }},
        {"GET", R"(/api/admin/users/(\d{1,18}))", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) { send_json(res, admin_user(app, path_id(req))); }},
        {"PATCH", R"(/api/admin/users/(\d{1,18})/role)", Access::admin, Body::json,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             const std::int64_t id = path_id(req);
             const std::string role = JsonBody(req).required_text("role", 20);
             // The acting administrator is passed along with the target id, as with blocking; the
             // balance and password handlers do not pass the caller.
             set_role(app, *caller, id, role);
             send_json(res, {{"id", id_text(id)}, {"role", role}});
         }},
        {"PATCH", R"(/api/admin/users/(\d{1,18})/balance)", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) {
             const std::int64_t id = path_id(req);
             // The balance comes from the query string, not a body, since the route is Body::none.
             // It is bounded to 0..kMaxRials, and an absent value leaves the optional empty.
             const auto balance = query_integer(req, "balance", 0, kMaxRials);
             if (!balance) throw invalid("'balance' is required");
             // expected_balance is optional and forwarded to set_balance unchanged, including when
             // it is absent.
             set_balance(app, id, *balance, query_integer(req, "expected_balance", 0, kMaxRials));
             // The response echoes the requested balance rather than one read back from storage.
             send_json(res, {{"id", id_text(id)}, {"balance", *balance}});
         }},
        {"PATCH", R"(/api/admin/users/(\d{1,18})/block)", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             const std::int64_t id = path_id(req);
             const auto blocked = query_boolean(req, "blocked");
             // query_boolean gives no value for a missing or unaccepted parameter, and either case
             // is rejected here.
             if (!blocked) throw invalid("'blocked' must be true or false");
             set_blocked(app, *caller, id, *blocked);
             send_json(res, {{"id", id_text(id)}, {"is_blocked", *blocked}});
         }},
        {"PATCH", R"(/api/admin/users/(\d{1,18})/password)", Access::admin, Body::json,
         [](App& app, const auto& req, auto& res, const Caller&) {
             const auto password = JsonBody(req).text("new_password", kMaxPasswordLength, false);
             if (!password) throw invalid("'new_password' is required");
             // The target id is read from the path only after the password has been parsed, so a
             // missing password fails before the domain is called.
             set_password(app, path_id(req), *password);
             send_json(res, {{"message", "Password updated"}});
         }},
        {"GET", R"(/api/admin/users/(\d{1,18})/library)", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) { send_json(res, user_library(app, path_id(req))); }},
        {"GET", "/api/admin/online", Access::admin, Body::none,
         [](App& app, const auto&, auto& res, const Caller&) { send_json(res, online_snapshot(app)); }},
        {"GET", "/api/admin/stats/sales", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) {
             // The limit is 1..500 and defaults to 20 when absent.
             send_json(res, sales_stats(app, query_integer(req, "limit", 1, 500).value_or(20)));
         }},
        {"GET", "/api/admin/purchases", Access::admin, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) {
             // When absent, the type defaults to "all" (at most 20), the page to 1 (at most
             // 1,000,000) and the limit to 50 (at most 200). The search text stays optional.
             send_json(res, purchases_report(app, query_text(req, "q"), query_text(req, "type", 20).value_or("all"),
                                             query_integer(req, "page", 1, 1'000'000).value_or(1),
                                             query_integer(req, "limit", 1, 200).value_or(50)));
         }},
    };
}

}  // namespace quillmere::service
