/*
 * Reads and writes the categories and tags lists and the people credited on books, each call
 * inside one database read or write. Ids leave as text through id_text. A lookup that misses, or a
 * delete that removes no row, ends in not_found. Optional search text is bound as a LIKE pattern
 * escaped with backslash, and a null pattern matches every row.
 */
#include "domain/taxonomy.hpp"

#include "domain/catalogue.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace quillmere::service {

namespace {

// Only these two fixed table names are ever spliced into SQL; every value is bound as a parameter.
std::string table(Taxonomy kind) { return kind == Taxonomy::categories ? "categories" : "tags"; }

nlohmann::json entry(std::int64_t id, const std::string& name, std::int64_t sort_order) {
    return {{"id", id_text(id)}, {"name", name}, {"sort_order", sort_order}};
}

nlohmann::json id_name_list(SQLite::Statement& rows) {
    nlohmann::json list = nlohmann::json::array();
    while (rows.executeStep()) list.push_back({{"id", id_text(rows.getColumn(0).getInt64())}, {"name", rows.getColumn(1).getString()}});
    return list;
}

}  // namespace

nlohmann::json list_taxonomy(App& app, Taxonomy kind) {
    return app.db().read([&](SQLite::Database& c) {
        nlohmann::json list = nlohmann::json::array();
        // Ties in sort_order fall back to name and then id, so the order is stable.
        SQLite::Statement rows(c, "SELECT id, name, sort_order FROM " + table(kind) + " ORDER BY sort_order, name, id");
        while (rows.executeStep()) list.push_back(entry(rows.getColumn(0).getInt64(), rows.getColumn(1).getString(), rows.getColumn(2).getInt64()));
        return list;
    });
}

nlohmann::json create_taxonomy(App& app, Taxonomy kind, const std::string& name, std::int64_t sort_order) {
    return app.db().write([&](SQLite::Database& c) {
        // Only tags refuse a name already used, ignoring letter case; two categories may share a
        // name.
        if (kind == Taxonomy::tags && scalar(c, "SELECT 1 FROM tags WHERE name = ? COLLATE NOCASE", name))
            throw conflict("A tag with this name already exists");
        exec(c, "INSERT INTO " + table(kind) + " (name, sort_order) VALUES (?, ?)", name, sort_order);
        return entry(c.getLastInsertRowid(), name, sort_order);
    });
}

void update_taxonomy(App& app, Taxonomy kind, std::int64_t id, const std::optional<std::string>& name,
                     const std::optional<std::int64_t>& sort_order) {
    app.db().write([&](SQLite::Database& c) {
        // Existence is checked first, so a missing id reports not found before any name conflict.
        // With neither field given, the call only checks that the row exists.
        if (!scalar(c, "SELECT 1 FROM " + table(kind) + " WHERE id = ?", id)) throw not_found();
        // Excluding the tag's own id lets it keep its name or change only the letter case.
        if (kind == Taxonomy::tags && name && scalar(c, "SELECT 1 FROM tags WHERE name = ? COLLATE NOCASE AND id <> ?", *name, id))
            throw conflict("A tag with this name already exists");
        if (name) exec(c, "UPDATE " + table(kind) + " SET name = ? WHERE id = ?", *name, id);
        if (sort_order) exec(c, "UPDATE " + table(kind) + " SET sort_order = ? WHERE id = ?", *sort_order, id);
    });
}

void delete_taxonomy(App& app, Taxonomy kind, std::int64_t id) {
    // Books and packages of a deleted group keep existing without one (ON DELETE SET NULL).
    const int removed = app.db().write([&](SQLite::Database& c) { return exec(c, "DELETE FROM " + table(kind) + " WHERE id = ?", id); });
    if (removed == 0) throw not_found();
}

nlohmann::json search_tags(App& app, const std::optional<std::string>& q, std::int64_t limit) {
    return app.db().read([&](SQLite::Database& c) {
        // A missing q binds NULL and lists tags alphabetically up to `limit`.
        auto rows = query(c, "SELECT id, name FROM tags WHERE ?1 IS NULL OR name LIKE ?1 ESCAPE '\\' ORDER BY name LIMIT ?2",
                          q ? std::optional(like_pattern(*q)) : std::nullopt, limit);
        return id_name_list(rows);
    });
}

nlohmann::json list_people(App& app, const std::optional<std::string>& search, std::int64_t limit, std::int64_t offset) {
    return app.db().read([&](SQLite::Database& c) {
        const auto pattern = search ? std::optional(like_pattern(*search)) : std::nullopt;
        // Counting distinct books means a person with two roles on one book counts that book once.
        auto rows = query(c,
                          "SELECT p.id, p.name, (SELECT COUNT(DISTINCT book_id) FROM book_credits WHERE person_id = p.id) FROM people p "
                          "WHERE ?1 IS NULL OR p.name LIKE ?1 ESCAPE '\\' ORDER BY p.name LIMIT ?2 OFFSET ?3",
                          pattern, limit, offset);
        nlohmann::json people = nlohmann::json::array();
        while (rows.executeStep())
            people.push_back({{"id", id_text(rows.getColumn(0).getInt64())}, {"name", rows.getColumn(1).getString()}, {"book_count", rows.getColumn(2).getInt64()}});
        // The total applies the same filter but ignores limit and offset, so a client can page
        // through the results.
        const auto total = scalar(c, "SELECT COUNT(*) FROM people WHERE ?1 IS NULL OR name LIKE ?1 ESCAPE '\\'", pattern).value_or(0);
        return nlohmann::json{{"people", people}, {"total", total}};
    });
}

nlohmann::json search_people(App& app, const std::optional<std::string>& q, std::int64_t limit) {
    return app.db().read([&](SQLite::Database& c) {
        auto rows = query(c, "SELECT id, name FROM people WHERE ?1 IS NULL OR name LIKE ?1 ESCAPE '\\' ORDER BY name LIMIT ?2",
                          q ? std::optional(like_pattern(*q)) : std::nullopt, limit);
        return id_name_list(rows);
    });
}

void delete_person(App& app, std::int64_t id) {
    // The person's credits go with them (ON DELETE CASCADE).
    const int removed = app.db().write([&](SQLite::Database& c) { return exec(c, "DELETE FROM people WHERE id = ?", id); });
    // Unlike the other not-found errors here, this one carries a message naming the person.
    if (removed == 0) throw not_found("Person not found");
}

}  // namespace quillmere::service
