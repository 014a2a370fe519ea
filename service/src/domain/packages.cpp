/*
 * Builds the JSON records of book packages. list_packages and find_package select package rows
 * joined to their category and hand each row to package_from_row. That function runs further
 * queries per package for member books and, for a signed-in viewer, for ownership. The App
 * overloads wrap these calls in a read, and package_for turns a missing result into a 404. Whether
 * unpublished packages and books appear depends on the include_unpublished flags passed down;
 * package_for takes that flag from viewer.admin.
 */
#include "domain/packages.hpp"

#include "util/errors.hpp"
#include "domain/users.hpp"
#include "util/text.hpp"
#include "util/time.hpp"

namespace quillmere::service {

namespace {

// The column order fixes the getColumn indexes used in package_from_row, from 0 for id through 9
// for created_at.
const char* const kPackageColumns =
    "p.id, p.title, p.description, p.price, p.published, p.featured, p.category_id, c.name, p.cover_path, p.created_at";
const char* const kPackageFrom = " FROM packages p LEFT JOIN categories c ON c.id = p.category_id ";

/** A package record; outside the console its books are the published ones only, in ids, count and records alike. */
nlohmann::json package_from_row(SQLite::Database& c, SQLite::Statement& row, const Viewer& viewer, bool with_books,
                                bool include_unpublished_books) {
    const std::int64_t id = row.getColumn(0).getInt64();
    nlohmann::json package{{"id", id_text(id)},
                           {"title", row.getColumn(1).getString()},
                           {"description", row.getColumn(2).isNull() ? nlohmann::json(nullptr) : nlohmann::json(row.getColumn(2).getString())},
                           {"price", row.getColumn(3).getInt64()},
                           {"published", row.getColumn(4).getInt() != 0},
                           {"featured", row.getColumn(5).getInt() != 0},
                           {"created_at", iso8601(row.getColumn(9).getInt64())}};
    package["category"] = category_of(row.getColumn(6), row.getColumn(7));
    put_cover_urls(package, optional_text(row.getColumn(8)));
    nlohmann::json ids = nlohmann::json::array();
    nlohmann::json books = nlohmann::json::array();
    // ?2 lets unpublished member books through only when the caller asked for them; members follow
    // pb.position.
    auto members = query(c,
                         "SELECT pb.book_id FROM package_books pb JOIN books b ON b.id = pb.book_id"
                         " WHERE pb.package_id = ?1 AND (?2 = 1 OR b.published = 1) ORDER BY pb.position",
                         id, include_unpublished_books);
    while (members.executeStep()) {
        const std::int64_t book_id = members.getColumn(0).getInt64();
        ids.push_back(id_text(book_id));
        // A member whose book_record_by_id lookup gives nothing still appears in book_ids and
        // book_count but has no entry in books.
        if (with_books)
            if (auto book = book_record_by_id(c, book_id, viewer, false)) books.push_back(*book);
    }
    package["book_ids"] = ids;
    package["book_count"] = ids.size();
    if (with_books) package["books"] = books;
    // owned is present only for a signed-in viewer; anonymous records lack the key rather than
    // holding false.
    if (viewer.user_id) package["owned"] = owns_package(c, *viewer.user_id, id);
    return package;
}

}  // namespace

bool owns_package(SQLite::Database& c, std::int64_t user_id, std::int64_t package_id) {
    return scalar(c, "SELECT 1 FROM package_purchases WHERE user_id = ? AND package_id = ?", user_id, package_id).has_value();
}

nlohmann::json list_packages(SQLite::Database& c, const PackageQuery& q, const Viewer& viewer) {
    // A search matches the package title, the description, or the title of a member book the
    // caller may see. The book filter likewise requires that book to be a visible member. Featured
    // packages come first, then the newest, with id breaking ties.
    std::string sql = std::string("SELECT ") + kPackageColumns + kPackageFrom +
                      " WHERE (?4 = 1 OR p.published = 1)"
                      " AND (?1 IS NULL OR p.title LIKE ?1 ESCAPE '\\' OR p.description LIKE ?1 ESCAPE '\\' OR EXISTS ("
                      "SELECT 1 FROM package_books pb JOIN books b ON b.id = pb.book_id WHERE pb.package_id = p.id"
                      " AND (?4 = 1 OR b.published = 1) AND b.title LIKE ?1 ESCAPE '\\'))"
                      " AND (?2 IS NULL OR EXISTS (SELECT 1 FROM package_books pb JOIN books b ON b.id = pb.book_id"
                      " WHERE pb.package_id = p.id AND pb.book_id = ?2 AND (?4 = 1 OR b.published = 1)))"
                      " AND (?3 IS NULL OR p.category_id = ?3)"
                      " ORDER BY p.featured DESC, p.created_at DESC, p.id DESC";
    auto rows = query(c, sql, q.search ? std::optional(like_pattern(*q.search)) : std::nullopt, q.book_id, q.category_id,
                      q.include_unpublished);
    nlohmann::json packages = nlohmann::json::array();
    while (rows.executeStep()) packages.push_back(package_from_row(c, rows, viewer, q.include_unpublished, q.include_unpublished));
    return packages;
}

std::optional<nlohmann::json> find_package(SQLite::Database& c, std::int64_t id, const Viewer& viewer, bool include_unpublished) {
    auto row = query(c, std::string("SELECT ") + kPackageColumns + kPackageFrom + " WHERE p.id = ?", id);
    if (!row.executeStep()) return std::nullopt;
    nlohmann::json package = package_from_row(c, row, viewer, true, include_unpublished);
    // The record is built before visibility is judged. An unpublished package is still returned to
    // a caller who bought it.
    if (!package["published"].get<bool>() && !include_unpublished && !(viewer.user_id && owns_package(c, *viewer.user_id, id)))
        return std::nullopt;
    return package;
}

nlohmann::json list_packages(App& app, const PackageQuery& query, const Viewer& viewer) {
    return app.db().read([&](SQLite::Database& c) { return list_packages(c, query, viewer); });
}

nlohmann::json package_for(App& app, std::int64_t id, const Viewer& viewer) {
    // Administrators see unpublished packages and member books; others see published packages plus
    // any they own.
    auto package = app.db().read([&](SQLite::Database& c) { return find_package(c, id, viewer, viewer.admin); });
    if (!package) throw not_found("Package not found");
    return *package;
}

}  // namespace quillmere::service
