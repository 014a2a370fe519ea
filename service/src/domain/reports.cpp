/*
 * Produces reports from the purchase, package purchase and user tables: one user's library,
 * per-book sales, a filterable purchase log and who is online. Each report runs inside a single
 * read. Rows become JSON through the shared id, time, cover and author helpers.
 */
#include "domain/reports.hpp"

#include "domain/accounts.hpp"
#include "domain/catalogue.hpp"
#include "util/errors.hpp"
#include "domain/users.hpp"
#include "util/text.hpp"
#include "util/time.hpp"

namespace quillmere::service {

nlohmann::json user_library(App& app, std::int64_t user_id) {
    return app.db().read([&](SQLite::Database& c) {
        // Checking the user first makes an unknown id a 404 instead of an empty library.
        if (!scalar(c, "SELECT 1 FROM users WHERE id = ?", user_id)) throw not_found("User not found");
        // The LEFT JOIN keeps purchases whose book row is gone, and the title comes from the
        // purchase row itself. Such rows get a null book_id and an empty authors string.
        auto rows = query(c, "SELECT pu.id, pu.title, pu.amount, pu.created_at, pu.book_id, b.cover_path FROM purchases pu "
                             "LEFT JOIN books b ON b.id = pu.book_id WHERE pu.user_id = ? ORDER BY pu.created_at DESC, pu.id DESC",
                          user_id);
        nlohmann::json list = nlohmann::json::array();
        while (rows.executeStep()) {
            const auto book_id = optional_integer(rows.getColumn(4));
            list.push_back({{"purchase_id", id_text(rows.getColumn(0).getInt64())},
                            {"book_id", book_id ? nlohmann::json(id_text(*book_id)) : nlohmann::json(nullptr)},
                            {"title", rows.getColumn(1).getString()},
                            {"authors", book_id ? authors_text(c, *book_id) : ""},
                            {"cover_image_url", media_url(optional_text(rows.getColumn(5)), "covers")},
                            {"amount", rows.getColumn(2).getInt64()},
                            {"purchased_at", iso8601(rows.getColumn(3).getInt64())}});
        }
        return list;
    });
}

nlohmann::json sales_stats(App& app, std::int64_t limit) {
    return app.db().read([&](SQLite::Database& c) {
        // The LEFT JOIN lists every book, with unsold ones getting a count and revenue of 0
        // through COALESCE. Ties in count fall to revenue, then to id.
        auto rows = query(c, "SELECT b.id, b.title, b.cover_path, COUNT(pu.id), COALESCE(SUM(pu.amount), 0) FROM books b "
                             "LEFT JOIN purchases pu ON pu.book_id = b.id GROUP BY b.id "
                             "ORDER BY COUNT(pu.id) DESC, SUM(pu.amount) DESC, b.id LIMIT ?",
                          limit);
        nlohmann::json books = nlohmann::json::array();
        while (rows.executeStep())
            books.push_back({{"book_id", id_text(rows.getColumn(0).getInt64())},
                             {"title", rows.getColumn(1).getString()},
                             {"authors", authors_text(c, rows.getColumn(0).getInt64())},
                             {"cover_image_url", media_url(optional_text(rows.getColumn(2)), "covers")},
                             {"sales_count", rows.getColumn(3).getInt64()},
                             {"revenue", rows.getColumn(4).getInt64()}});
        // Revenue counts what buyers paid: single books and packages.
        const auto total_sales = scalar(c, "SELECT COUNT(*) FROM purchases").value_or(0);
        // total_sales on the line above counts only single-book purchases, whereas this sum also
        // adds package purchases.
        const auto total_revenue = scalar(c, "SELECT (SELECT COALESCE(SUM(amount), 0) FROM purchases) + (SELECT COALESCE(SUM(amount), 0) FROM package_purchases)").value_or(0);
        return nlohmann::json{{"books", books}, {"total_sales", total_sales}, {"total_revenue", total_revenue}};
    });
}

nlohmann::json purchases_report(App& app, const std::optional<std::string>& q, const std::string& type, std::int64_t page,
                                std::int64_t limit) {
    // An unknown type is rejected before any query runs.
    if (type != "all" && type != "book" && type != "package" && type != "paid") throw invalid("'type' must be all, book, package or paid");
    return app.db().read([&](SQLite::Database& c) {
        // Book and package purchases share one column shape. Package rows carry a NULL book_id, so
        // they get no authors.
        const std::string events =
            "SELECT 'book' AS kind, pu.id AS id, pu.created_at AS at, pu.user_id AS user_id, pu.title AS title, pu.amount AS amount, "
            "pu.book_id AS book_id, b.cover_path AS cover FROM purchases pu LEFT JOIN books b ON b.id = pu.book_id "
            "UNION ALL SELECT 'package', pp.id, pp.created_at, pp.user_id, pp.title, pp.amount, NULL, p.cover_path "
            "FROM package_purchases pp LEFT JOIN packages p ON p.id = pp.package_id";
        // ?1 picks the type: "all" keeps everything, "paid" keeps amounts above 0, and "book" or
        // "package" match the kind. ?2 searches the item title and the buyer's phone, email and
        // name. The inner JOIN drops events whose user row is missing. user_label takes the phone,
        // else the email, else the name, else an empty string.
        const std::string filtered =
            "SELECT e.*, COALESCE(u.phone, u.email, u.name, '') AS user_label FROM (" + events + ") e JOIN users u ON u.id = e.user_id "
            "WHERE (?1 = 'all' OR (?1 = 'paid' AND e.amount > 0) OR e.kind = ?1) AND (?2 IS NULL OR e.title LIKE ?2 ESCAPE '\\' "
            "OR u.phone LIKE ?2 ESCAPE '\\' OR u.email LIKE ?2 ESCAPE '\\' OR u.name LIKE ?2 ESCAPE '\\')";
        const auto pattern = q ? std::optional(like_pattern(*q)) : std::nullopt;
        // The summary runs over every filtered event, so total, revenue_total and unique_buyers
        // describe the whole result rather than this page.
        auto summary = query(c, "SELECT COUNT(*), COALESCE(SUM(amount), 0), COUNT(DISTINCT user_id) FROM (" + filtered + ")", type, pattern);
        summary.executeStep();
        // The offset is (page - 1) × limit: page 3 with a limit of 20 skips 40 events. Ordering by
        // time, then id, keeps pages stable.
        auto rows = query(c, "SELECT kind, id, at, title, amount, book_id, cover, user_label FROM (" + filtered + ") ORDER BY at DESC, id DESC LIMIT ?3 OFFSET ?4",
                          type, pattern, limit, (page - 1) * limit);
        nlohmann::json items = nlohmann::json::array();
        while (rows.executeStep()) {
            const auto book_id = optional_integer(rows.getColumn(5));
            items.push_back({{"kind", rows.getColumn(0).getString()},
                             {"id", id_text(rows.getColumn(1).getInt64())},
                             {"purchased_at", iso8601(rows.getColumn(2).getInt64())},
                             {"item_title", rows.getColumn(3).getString()},
                             {"amount", rows.getColumn(4).getInt64()},
                             {"authors", book_id ? authors_text(c, *book_id) : ""},
                             {"cover_image_url", media_url(optional_text(rows.getColumn(6)), "covers")},
                             {"user_label", rows.getColumn(7).getString()}});
        }
        return nlohmann::json{{"items", items},
                              {"total", summary.getColumn(0).getInt64()},
                              {"revenue_total", summary.getColumn(1).getInt64()},
                              {"unique_buyers", summary.getColumn(2).getInt64()},
                              {"page", page},
                              {"limit", limit}};
    });
}

nlohmann::json online_snapshot(App& app) {
    return app.db().read([&](SQLite::Database& c) {
        // Users count as online when last seen within kOnlineWindowSeconds; a NULL platform is
        // reported as "web".
        auto rows = query(c, "SELECT id, last_platform FROM users WHERE last_seen_at > ? ORDER BY last_seen_at DESC", app.now() - kOnlineWindowSeconds);
        nlohmann::json users = nlohmann::json::array();
        while (rows.executeStep())
            users.push_back({{"id", id_text(rows.getColumn(0).getInt64())}, {"platform", optional_text(rows.getColumn(1)).value_or("web")}});
        return nlohmann::json{{"count", users.size()}, {"users", users}};
    });
}

}  // namespace quillmere::service
