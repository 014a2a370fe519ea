/*
 * Charges a user's wallet and records ownership for single books, packages and baskets, each
 * inside a callback passed to app.db().write. Failures are raised as exceptions from inside that
 * callback. published_book and published_package accept only published rows. pay debits the
 * balance with a conditional UPDATE and logs a negative wallet transaction, and record_book writes
 * the purchases row that owns_book later finds. buy_package charges once for a package, records
 * it, and then delivers each book the user lacks at amount 0, linked to that package purchase.
 */
#include "domain/commerce.hpp"

#include <algorithm>
#include <set>

#include "domain/catalogue.hpp"
#include "util/errors.hpp"
#include "domain/packages.hpp"
#include "util/text.hpp"

namespace quillmere::service {

namespace {

// sale_mode is empty for packages; price is in the same units as users.balance.
struct Item {
    std::int64_t id;
    std::string title;
    std::int64_t price;
    std::string sale_mode;
};

// Nullopt for an unknown id and for an unpublished book alike.
std::optional<Item> published_book(SQLite::Database& c, std::int64_t id) {
    auto row = query(c, "SELECT id, title, price, sale_mode FROM books WHERE id = ? AND published = 1", id);
    if (!row.executeStep()) return std::nullopt;
    return Item{id, row.getColumn(1).getString(), row.getColumn(2).getInt64(), row.getColumn(3).getString()};
}

std::optional<Item> published_package(SQLite::Database& c, std::int64_t id) {
    auto row = query(c, "SELECT id, title, price FROM packages WHERE id = ? AND published = 1", id);
    if (!row.executeStep()) return std::nullopt;
    return Item{id, row.getColumn(1).getString(), row.getColumn(2).getInt64(), ""};
}

std::vector<std::int64_t> package_book_ids(SQLite::Database& c, std::int64_t package_id) {
    std::vector<std::int64_t> ids;
    // Books come in the package's position order.
    auto rows = query(c, "SELECT book_id FROM package_books WHERE package_id = ? ORDER BY position", package_id);
    while (rows.executeStep()) ids.push_back(rows.getColumn(0).getInt64());
    return ids;
}

/** Takes `amount` from the wallet with a purchase transaction; 402 when it is not there. */
void pay(App& app, SQLite::Database& c, std::int64_t user_id, std::int64_t amount, const std::string& title) {
    // A price of zero or less charges nothing and logs no wallet transaction.
    if (amount <= 0) return;
    // The balance check and the debit are one statement. It changes no row when the balance is
    // short or the user is missing, e.g. a balance of 500 against 700, and that gives 402.
    if (exec(c, "UPDATE users SET balance = balance - ? WHERE id = ? AND balance >= ?", amount, user_id, amount) == 0)
        throw payment_required();
    // The transaction amount is stored negative, e.g. -700 for a 700 charge.
    exec(c, "INSERT INTO wallet_transactions (user_id, type, description, amount, status, created_at) VALUES (?, 'purchase', ?, ?, 'completed', ?)",
         user_id, "Purchase: " + title, -amount, app.now());
}

void record_book(App& app, SQLite::Database& c, std::int64_t user_id, const Item& book, std::int64_t amount,
                 std::optional<std::int64_t> package_purchase_id) {
    // package_purchase_id is null for a direct buy; delivered books carry it, with amount 0.
    exec(c, "INSERT INTO purchases (user_id, book_id, title, amount, package_purchase_id, created_at) VALUES (?, ?, ?, ?, ?, ?)",
         user_id, book.id, book.title, amount, package_purchase_id, app.now());
}

/** Buys one package inside the caller's transaction; answers the delivered book ids. */
std::vector<std::int64_t> buy_package(App& app, SQLite::Database& c, std::int64_t user_id, const Item& package) {
    // Payment comes first, so a 402 stops the package before anything is recorded.
    pay(app, c, user_id, package.price, package.title);
    exec(c, "INSERT INTO package_purchases (user_id, package_id, title, amount, created_at) VALUES (?, ?, ?, ?, ?)", user_id,
         package.id, package.title, package.price, app.now());
    // Read right after the INSERT so that it is the package_purchases row id, before record_book
    // inserts anything else.
    const std::int64_t purchase_id = c.getLastInsertRowid();
    std::vector<std::int64_t> delivered;
    for (std::int64_t book_id : package_book_ids(c, package.id)) {
        // Books the user already has are skipped, so no second purchases row is written. A book
        // delivered earlier in the same transaction also counts as owned here.
        if (owns_book(c, user_id, book_id)) continue;
        auto row = query(c, "SELECT title FROM books WHERE id = ?", book_id);
        // A package entry without a books row is skipped. Published state is not checked for
        // delivered books.
        if (!row.executeStep()) continue;
        record_book(app, c, user_id, Item{book_id, row.getColumn(0).getString(), 0, ""}, 0, purchase_id);
        delivered.push_back(book_id);
    }
    return delivered;
}

std::int64_t balance_of(SQLite::Database& c, std::int64_t user_id) {
    // 0 when the user row does not exist.
    return scalar(c, "SELECT balance FROM users WHERE id = ?", user_id).value_or(0);
}

// Keeps the first occurrence of each item in order, e.g. [3, 1, 3] gives [3, 1].
template <class T>
std::vector<T> unique_in_order(const std::vector<T>& items) {
    std::vector<T> out;
    for (const T& item : items)
        if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
    return out;
}

}  // namespace

nlohmann::json purchase_book(App& app, std::int64_t user_id, std::int64_t book_id) {
    return app.db().write([&](SQLite::Database& c) {
        auto book = published_book(c, book_id);
        if (!book) throw not_found("Book not found");
        // Checks run in order: missing gives 404, owned gives 409, and package-only gives 400, all
        // before any charge.
        if (owns_book(c, user_id, book_id)) throw conflict("You already own this book");
        if (book->sale_mode == "package_only") throw bad_request("This book is only available inside a package");
        pay(app, c, user_id, book->price, book->title);
        record_book(app, c, user_id, *book, book->price, std::nullopt);
        // The balance is read after the charge within the same write, so it reflects this
        // purchase.
        return nlohmann::json{{"success", true}, {"book_id", id_text(book_id)}, {"amount", book->price}, {"balance", balance_of(c, user_id)}};
    });
}

nlohmann::json purchase_package(App& app, std::int64_t user_id, std::int64_t package_id) {
    return app.db().write([&](SQLite::Database& c) {
        auto package = published_package(c, package_id);
        if (!package) throw not_found("Package not found");
        // An owned package is refused outright, even if some of its books are not yet owned.
        if (owns_package(c, user_id, package_id)) throw conflict("You already own this package");
        nlohmann::json delivered = nlohmann::json::array();
        for (std::int64_t id : buy_package(app, c, user_id, *package)) delivered.push_back(id_text(id));
        return nlohmann::json{{"success", true}, {"package_id", id_text(package_id)}, {"amount", package->price},
                              {"delivered_book_ids", delivered}, {"balance", balance_of(c, user_id)}};
    });
}

nlohmann::json checkout(App& app, std::int64_t user_id, const std::vector<std::int64_t>& requested_books,
                        const std::vector<std::int64_t>& requested_packages) {
    // Duplicates are dropped before the write, so an id listed twice is charged once.
    const auto book_ids = unique_in_order(requested_books);
    const auto package_ids = unique_in_order(requested_packages);
    if (book_ids.empty() && package_ids.empty()) throw invalid("Your basket is empty");
    return app.db().write([&](SQLite::Database& c) {
        nlohmann::json skipped_owned = nlohmann::json::array(), skipped_packages = nlohmann::json::array();
        std::vector<Item> packages, books;
        std::set<std::int64_t> brought_by_packages;
        // Packages are read first so brought_by_packages is complete before the books are
        // examined.
        for (std::int64_t id : package_ids) {
            auto package = published_package(c, id);
            // Any unknown or unpublished id aborts the whole checkout.
            if (!package) throw not_found("Package " + id_text(id) + " not found");
            if (owns_package(c, user_id, id)) {
                skipped_packages.push_back(id_text(id));
                continue;
            }
            packages.push_back(*package);
            // Every book of a package being bought is collected, owned or not.
            for (std::int64_t book_id : package_book_ids(c, id)) brought_by_packages.insert(book_id);
        }
        for (std::int64_t id : book_ids) {
            auto book = published_book(c, id);
            if (!book) throw not_found("Book " + id_text(id) + " not found");
            // A book that a listed package brings is neither charged separately nor checked for
            // package_only.
            if (owns_book(c, user_id, id)) skipped_owned.push_back(id_text(id));
            else if (brought_by_packages.count(id) == 0) {
                if (book->sale_mode == "package_only")
                    throw bad_request("\"" + book->title + "\" is only available inside a package");
                books.push_back(*book);
            }
        }
        // E.g. a package at 1000 plus books at 300 and 200 gives 1500, compared with the balance
        // before anything is written. Each pay call still checks its own debit.
        std::int64_t total = 0;
        for (const Item& item : packages) total += item.price;
        for (const Item& item : books) total += item.price;
        if (total > balance_of(c, user_id)) throw payment_required();

        nlohmann::json purchased = nlohmann::json::array(), purchased_packages = nlohmann::json::array();
        for (const Item& package : packages) {
            nlohmann::json delivered = nlohmann::json::array();
            // When two listed packages share a book, the first delivers it and the second skips it
            // as owned.
            for (std::int64_t book_id : buy_package(app, c, user_id, package)) {
                delivered.push_back(id_text(book_id));
                // A requested book that arrives through a package is reported as purchased at
                // amount 0 with that package's id.
                if (std::find(book_ids.begin(), book_ids.end(), book_id) != book_ids.end())
                    purchased.push_back({{"book_id", id_text(book_id)}, {"amount", 0}, {"package_id", id_text(package.id)}});
            }
            purchased_packages.push_back({{"package_id", id_text(package.id)}, {"title", package.title}, {"amount", package.price}, {"book_ids", delivered}});
        }
        // Separate books are charged one by one after the packages.
        for (const Item& book : books) {
            pay(app, c, user_id, book.price, book.title);
            record_book(app, c, user_id, book, book.price, std::nullopt);
            purchased.push_back({{"book_id", id_text(book.id)}, {"title", book.title}, {"amount", book.price}});
        }
        // total_charged is the sum computed before charging, not a sum of the debits.
        return nlohmann::json{{"success", true},
                              {"purchased", purchased},
                              {"skipped_owned", skipped_owned},
                              {"purchased_packages", purchased_packages},
                              {"skipped_packages", skipped_packages},
                              {"total_charged", total},
                              {"balance", balance_of(c, user_id)}};
    });
}

}  // namespace quillmere::service
