#include "domain/admin_packages.hpp"

#include <filesystem>

#include "domain/errors.hpp"
#include "domain/packages.hpp"
#include "http/input.hpp"

namespace quillmere::service {

namespace {

void apply_fields(SQLite::Database& c, std::int64_t id, const nlohmann::json& body) {
    auto set = [&](const char* column, const auto& value) {
        exec(c, std::string("UPDATE packages SET ") + column + " = ? WHERE id = ?", value, id);
    };
    if (body.contains("title")) {
        if (!body["title"].is_string() || trim(body["title"].get<std::string>()).empty()) throw invalid("'title' is required");
        const std::string title = trim(body["title"].get<std::string>());
        if (title.size() > 300) throw invalid("'title' is too long");
        set("title", title);
    }
    if (body.contains("description")) {
        if (!body["description"].is_null() && !body["description"].is_string()) throw invalid("'description' must be a text");
        std::optional<std::string> text;
        if (body["description"].is_string() && !trim(body["description"].get<std::string>()).empty()) text = trim(body["description"].get<std::string>());
        if (text && text->size() > 100'000) throw invalid("'description' is too long");
        set("description", text);
    }
    if (body.contains("price")) {
        if (!body["price"].is_number_integer() || body["price"].get<std::int64_t>() < 0 || body["price"].get<std::int64_t>() > kMaxRials)
            throw invalid("'price' must be a whole number of Rials, 0 or more");
        set("price", body["price"].get<std::int64_t>());
    }
    for (const char* key : {"published", "featured"}) {
        if (!body.contains(key)) continue;
        if (!body[key].is_boolean()) throw invalid(std::string("'") + key + "' must be true or false");
        set(key, body[key].get<bool>());
    }
    if (body.contains("category_id")) {
        std::optional<std::int64_t> category;
        if (!body["category_id"].is_null() && body["category_id"] != "") category = id_from_json(body["category_id"], "category_id");
        if (category && !scalar(c, "SELECT 1 FROM categories WHERE id = ?", *category)) throw invalid("Unknown book group");
        set("category_id", category);
    }
    if (body.contains("book_ids")) {
        if (!body["book_ids"].is_array()) throw invalid("'book_ids' must be a list");
        exec(c, "DELETE FROM package_books WHERE package_id = ?", id);
        int position = 0;
        for (const auto& item : body["book_ids"]) {
            const std::int64_t book = id_from_json(item, "book_ids");
            if (!scalar(c, "SELECT 1 FROM books WHERE id = ?", book)) throw invalid("Unknown book " + id_text(book));
            exec(c, "INSERT OR IGNORE INTO package_books (package_id, book_id, position) VALUES (?, ?, ?)", id, book, position++);
        }
    }
}

nlohmann::json record(SQLite::Database& c, std::int64_t id) { return *find_package(c, id, Viewer{std::nullopt, true}, true); }

}  // namespace

nlohmann::json create_package(App& app, const nlohmann::json& body) {
    if (!body.contains("title")) throw invalid("'title' is required");
    return app.db().write([&](SQLite::Database& c) {
        exec(c, "INSERT INTO packages (title, created_at) VALUES ('', ?)", app.now());
        const std::int64_t id = c.getLastInsertRowid();
        apply_fields(c, id, body);
        return record(c, id);
    });
}

nlohmann::json update_package(App& app, std::int64_t id, const nlohmann::json& body) {
    return app.db().write([&](SQLite::Database& c) {
        if (!scalar(c, "SELECT 1 FROM packages WHERE id = ?", id)) throw not_found("Package not found");
        apply_fields(c, id, body);
        return record(c, id);
    });
}

void delete_package(App& app, std::int64_t id) {
    const auto cover = app.db().write([&](SQLite::Database& c) {
        auto row = query(c, "SELECT cover_path FROM packages WHERE id = ?", id);
        if (!row.executeStep()) throw not_found("Package not found");
        auto path = optional_text(row.getColumn(0));
        exec(c, "DELETE FROM packages WHERE id = ?", id);
        return path;
    });
    std::error_code ignored;
    if (cover) std::filesystem::remove(app.data_dir() / "media" / "covers" / *cover, ignored);
}

}  // namespace quillmere::service
