// /wallet: balance, history, charges, and the sandbox payment page that settles them.
#include "util/errors.hpp"
#include "domain/wallet.hpp"
#include "http/input.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

namespace {

// The sandbox page settles any charge as paid for whoever holds its address, so
// it exists only on services started to test payments.
void require_sandbox_payments(const App& app) {
    // When sandbox payments are off, the route answers as if it did not exist.
    if (!app.config().sandbox_payments) throw not_found("Not Found");
}

// Accepts 1 to 64 ASCII letters, digits, '-' or '_', and rejects anything else before a lookup is
// made.
bool plausible_authority(const std::string& authority) {
    if (authority.empty() || authority.size() > 64) return false;
    // The cast to unsigned char keeps negative char values out of std::isalnum, where they would
    // be undefined.
    for (char c : authority)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

// Inserts a comma before every group of three digits, counted from the right. For example, 1234567
// becomes "1,234,567", with commas before index 1 (6 % 3 == 0) and index 4.
std::string grouped(std::int64_t amount) {
    std::string digits = std::to_string(amount), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string payment_page(const std::string& authority, const ChargeView& charge) {
    // Only a "pending" charge gets the pay form; any other status gets a notice instead.
    const bool open = charge.status == "pending";
    std::string page = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>Sandbox payment</title>
<style>body{font-family:system-ui,sans-serif;max-width:28rem;margin:3rem auto;padding:0 1rem;color:#111827}
h1{font-size:1.4rem}.amount{font-size:2rem;font-weight:700;margin:1rem 0}
button{font-size:1rem;padding:.7rem 1.2rem;margin:.3rem .3rem 0 0;border-radius:.5rem;border:1px solid #cbd5e1;cursor:pointer}
.pay{background:#16a34a;color:#fff;border-color:#16a34a}.fail{background:#dc2626;color:#fff;border-color:#dc2626}</style>
</head><body><main><h1>Sandbox payment gateway</h1>
<p>This test page stands in for a real gateway. No money moves.</p>
<p class="amount">)" + grouped(charge.amount) + R"( Rials</p>)";
    if (open) {
        // The authority reaches this page only after plausible_authority accepted it, so it
        // contains no quote or angle bracket.
        page += R"(<form method="post" action="/api/wallet/mock-pay"><input type="hidden" name="authority" value=")" + authority +
                R"(">
<button class="pay" type="submit" name="action" value="pay">Pay</button>
<button type="submit" name="action" value="cancel">Cancel</button>
<button class="fail" type="submit" name="action" value="fail">Fail</button></form>)";
    } else {
        page += "<p role=\"status\">This payment can no longer be made (" + charge.status + ").</p><p><a href=\"/wallet\">Back to the wallet</a></p>";
    }
    return page + "</main></body></html>\n";
}

}  // namespace

std::vector<Route> wallet_routes() {
    return {
        {"GET", "/api/wallet/balance", Access::user, Body::none,
         [](App& app, const auto&, auto& res, const Caller& caller) { send_json(res, wallet_balance(app, caller->id)); }},
        {"GET", "/api/wallet/transactions", Access::user, Body::none,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             // The page defaults to 1 and the limit to 20 (at most 100).
             send_json(res, wallet_transactions(app, caller->id, query_integer(req, "page", 1, 1'000'000).value_or(1),
                                                query_integer(req, "limit", 1, 100).value_or(20)));
         }},
        {"POST", "/api/wallet/charge", Access::user, Body::json,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             // The amount must lie between kMinChargeRials and kMaxChargeRials.
             const std::int64_t amount = JsonBody(req).required_integer("amount", kMinChargeRials, kMaxChargeRials);
             send_json(res, start_charge(app, caller->id, amount));
         }},
        {"POST", "/api/wallet/verify", Access::user, Body::json,
         [](App& app, const auto& req, auto& res, const Caller& caller) {
             const std::string authority = JsonBody(req).required_text("authority", 64);
             // Verification is scoped to the caller's id.
             send_json(res, verify_charge(app, caller->id, authority));
         }},
        // The payment page opens in a browser without the app's token: the random,
        // single-use authority is what identifies the charge.
        {"GET", "/api/wallet/mock-pay", Access::anyone, Body::none,
         [](App& app, const auto& req, auto& res, const Caller&) {
             require_sandbox_payments(app);
             const std::string authority = req.get_param_value("authority");
             // An implausible authority is treated like an unknown one, and both get the same HTML
             // 404.
             auto charge = plausible_authority(authority) ? find_charge(app, authority) : std::nullopt;
             if (!charge) {
                 res.status = 404;
                 res.set_content("<!doctype html><title>Payment not found</title><p>Payment not found.</p>", "text/html; charset=utf-8");
                 return;
             }
             // The page depends on the charge's current status, so it is not stored.
             res.set_header("Cache-Control", "no-store");
             // The page carries its own small style sheet and nothing else.
             res.headers.erase("Content-Security-Policy");
             // The policy allows only inline styles, form posts to the same origin, and no
             // framing.
             res.set_header("Content-Security-Policy",
                            "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'");
             res.set_content(payment_page(authority, *charge), "text/html; charset=utf-8");
         }},
        {"POST", "/api/wallet/mock-pay", Access::anyone, Body::form,
         [](App& app, const auto& req, auto& res, const Caller&) {
             require_sandbox_payments(app);
             const std::string authority = req.get_param_value("authority");
             const std::string action = req.get_param_value("action");
             if (!plausible_authority(authority)) throw not_found("Payment not found");
             // Any action other than "pay" or "cancel", including a missing one, counts as failed.
             const ChargeOutcome outcome =
                 action == "pay" ? ChargeOutcome::paid : (action == "cancel" ? ChargeOutcome::cancelled : ChargeOutcome::failed);
             auto status = settle_charge(app, authority, outcome);
             // An empty result from settle_charge means no charge has this authority.
             if (!status) throw not_found("Payment not found");
             // The final status is mapped to a query word. For example, "paid" redirects to
             // /wallet?payment=success, and the 303 makes the browser follow it with a GET.
             const char* result = *status == "paid" ? "success" : (*status == "cancelled" ? "cancelled" : "failed");
             // A second submission of a settled charge changes nothing; it only reports how it ended.
             res.set_redirect(std::string("/wallet?payment=") + result, 303);
         }},
    };
}

}  // namespace quillmere::service
