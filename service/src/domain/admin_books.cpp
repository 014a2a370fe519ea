#include "domain/admin_books.hpp"

#include <filesystem>
#include <set>

#include "domain/catalogue.hpp"
#include "domain/errors.hpp"
#include "http/input.hpp"

namespace quillmere::service {

namespace {

std::optional<std::string> optional_text(const nlohmann::json& body, const char* key, std::size_t max) {
    if (!body[key].is_null() && !body[key].is_string()) throw invalid(std::string("'") + key + "' must be a text");
    if (body[key].is_null()) return std::nullopt;
    std::string text = trim(body[key].get<std::string>());
    if (text.size() > max) throw invalid(std::string("'") + key + "' is too long");
    if (text.empty()) return std::nullopt;
    return text;
}

bool boolean(const nlohmann::json& body, const char* key) {
    if (!body[key].is_boolean()) throw invalid(std::string("'") + key + "' must be true or false");
    return body[key].get<bool>();
}

std::int64_t whole(const nlohmann::json& body, const char* key, std::int64_t max) {
    const auto& v = body[key];
    if (!v.is_number_integer() && !(v.is_number_float() && v.get<double>() == static_cast<double>(static_cast<std::int64_t>(v.get<double>()))))
        throw invalid(std::string("'") + key + "' must be a whole number");
    const double as_double = v.get<double>();
    if (as_double < 0 || as_double > static_cast<double>(max)) throw invalid(std::string("'") + key + "' is out of range");
    return v.is_number_integer() ? v.get<std::int64_t>() : static_cast<std::int64_t>(as_double);
}

void apply_fields(SQLite::Database& c, std::int64_t id, const nlohmann::json& body) {
    auto set = [&](const char* column, const auto& value) {
        exec(c, std::string("UPDATE books SET ") + column + " = ? WHERE id = ?", value, id);
    };
    if (body.contains("title")) {
        auto title = optional_text(body, "title", 300);
        if (!title) throw invalid("'title' is required");
        set("title", *title);
    }
    if (body.contains("price")) set("price", whole(body, "price", kMaxRials));
    if (body.contains("preview_pages")) set("preview_pages", whole(body, "preview_pages", 100'000));
    for (const char* key : {"language", "format", "publication_date", "edition"})
        if (body.contains(key)) set(key, optional_text(body, key, 200));
    if (body.contains("description")) set("description", optional_text(body, "description", 100'000));
    if (body.contains("published")) set("published", boolean(body, "published"));
    if (body.contains("featured")) set("featured", boolean(body, "featured"));
    if (body.contains("sale_mode")) {
        const auto mode = optional_text(body, "sale_mode", 20).value_or("individual");
        if (mode != "individual" && mode != "package_only" && mode != "both") throw invalid("'sale_mode' must be individual, package_only or both");
        set("sale_mode", mode);
    }
    if (body.contains("physical_url")) {
        auto url = optional_text(body, "physical_url", 2000);
        // Only web addresses: this link is opened outside the app.
        if (url && url->rfind("https://", 0) != 0 && url->rfind("http://", 0) != 0) throw invalid("'physical_url' must be an http(s) address");
        set("physical_url", url);
    }
    if (body.contains("category_id")) {
        std::optional<std::int64_t> category;
        if (!body["category_id"].is_null() && body["category_id"] != "") category = id_from_json(body["category_id"], "category_id");
        if (category && !scalar(c, "SELECT 1 FROM categories WHERE id = ?", *category)) throw invalid("Unknown book group");
        set("category_id", category);
    }
    if (body.contains("tag_ids")) {
        if (!body["tag_ids"].is_array()) throw invalid("'tag_ids' must be a list");
        exec(c, "DELETE FROM book_tags WHERE book_id = ?", id);
        for (const auto& item : body["tag_ids"]) {
            const std::int64_t tag = id_from_json(item, "tag_ids");
            if (!scalar(c, "SELECT 1 FROM tags WHERE id = ?", tag)) throw invalid("Unknown tag " + id_text(tag));
            exec(c, "INSERT OR IGNORE INTO book_tags (book_id, tag_id) VALUES (?, ?)", id, tag);
        }
    }
    if (body.contains("credits")) {
        if (!body["credits"].is_null() && !body["credits"].is_object()) throw invalid("'credits' must be an object");
        exec(c, "DELETE FROM book_credits WHERE book_id = ?", id);
        if (body["credits"].is_null()) return;
        const auto& roles = credit_roles();
        int position = 0;
        for (const auto& [role, people] : body["credits"].items()) {
            if (std::find(roles.begin(), roles.end(), role) == roles.end()) throw invalid("Unknown credit role '" + role + "'");
            if (!people.is_array()) throw invalid("Each credit role must hold a list of names");
            for (const auto& person : people) {
                const nlohmann::json name_value = person.is_object() ? person.value("name", nlohmann::json()) : person;
                if (!name_value.is_string()) throw invalid("Credit names must be texts");
                const std::string name = trim(name_value.get<std::string>());
                if (name.empty()) continue;
                if (name.size() > 200) throw invalid("A credited name is too long");
                exec(c, "INSERT OR IGNORE INTO book_credits (book_id, role, person_id, position) VALUES (?, ?, ?, ?)", id, role,
                     person_named(c, name), position++);
            }
        }
    }
}

nlohmann::json admin_record(SQLite::Database& c, std::int64_t id) {
    return *book_record_by_id(c, id, Viewer{std::nullopt, true}, true);
}

}  // namespace

std::int64_t person_named(SQLite::Database& c, const std::string& name) {
    if (auto id = scalar(c, "SELECT id FROM people WHERE name = ? COLLATE NOCASE", name)) return *id;
    exec(c, "INSERT INTO people (name) VALUES (?)", name);
    return c.getLastInsertRowid();
}

nlohmann::json create_book(App& app, const nlohmann::json& body) {
    if (!body.contains("title")) throw invalid("'title' is required");
    return app.db().write([&](SQLite::Database& c) {
        exec(c, "INSERT INTO books (title, created_at) VALUES ('', ?)", app.now());
        const std::int64_t id = c.getLastInsertRowid();
        apply_fields(c, id, body);
        return admin_record(c, id);
    });
}

nlohmann::json update_book(App& app, std::int64_t id, const nlohmann::json& body) {
    return app.db().write([&](SQLite::Database& c) {
        if (!scalar(c, "SELECT 1 FROM books WHERE id = ?", id)) throw not_found("Book not found");
        apply_fields(c, id, body);
        return admin_record(c, id);
    });
}

void delete_book(App& app, std::int64_t id) {
    struct Files {
        std::optional<std::string> pdf, cover;
    };
    const Files files = app.db().write([&](SQLite::Database& c) {
        auto row = query(c, "SELECT pdf_path, cover_path FROM books WHERE id = ?", id);
        if (!row.executeStep()) throw not_found("Book not found");
        Files found{quillmere::service::optional_text(row.getColumn(0)), quillmere::service::optional_text(row.getColumn(1))};
        exec(c, "DELETE FROM books WHERE id = ?", id);
        return found;
    });
    std::error_code ignored;
    if (files.pdf) std::filesystem::remove(app.data_dir() / "books" / *files.pdf, ignored);
    if (files.cover) std::filesystem::remove(app.data_dir() / "media" / "covers" / *files.cover, ignored);
}

}  // namespace quillmere::service
