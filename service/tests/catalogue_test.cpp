// What the store reads: book lists, one book, people and packages.
#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

using CatalogueTest = ServiceTest;

// Checks the store's public read endpoints over HTTP: book lists with search, category and paging,
// one book's record, a person's credited books, packages, and how a category appears on books and
// packages. Each test seeds data with the fixture helpers and with direct SQL through
// app().db().write, whose lambda returns new row ids, then compares JSON bodies. Unpublished books
// and packages must not appear on public lists. Malformed ids give 404, and bad query values give
// 422.
TEST_F(CatalogueTest, ListsPublishedBooksWithSearchCategoryAndPaging) {
    const std::string anatomy = add_book("Oral Anatomy", 2'000'000);
    // The '%' and '_' in this title check that search treats them as literal characters:
    // "?search=%25" decodes to "%" and must match this title only.
    add_book("Endodontics 100%_", 0);
    add_book("Hidden draft", 10, "individual", false);
    const std::string category = std::to_string(app().db().write([](SQLite::Database& c) {
        c.exec("INSERT INTO categories (name, sort_order) VALUES ('Surgery', 1)");
        return c.getLastInsertRowid();
    }));
    // Moves Oral Anatomy into the new category, so the category filter has exactly one book to
    // find.
    app().db().write([&](SQLite::Database& c) { exec(c, "UPDATE books SET category_id = ? WHERE id = ?", std::stoll(category), std::stoll(anatomy)); });

    struct Case {
        std::string query;
        int total;
        std::string first_title;
    };
    // Totals count only published matches across all pages: the empty query gives 2, not 3, and
    // page 2 with limit 1 still reports a total of 2.
    for (const Case& c : std::vector<Case>{
             {"", 2, ""},
             {"?search=anatomy", 1, "Oral Anatomy"},
             {"?search=100%25_", 1, "Endodontics 100%_"},
             {"?search=%25", 1, "Endodontics 100%_"},
             {"?category_id=" + category, 1, "Oral Anatomy"},
             {"?search=draft", 0, ""},
             {"?page=2&limit=1", 2, ""},
         }) {
        Answer answer = call("GET", "/api/books" + c.query);
        ASSERT_EQ(answer.status, 200) << c.query << answer.raw;
        EXPECT_EQ(answer.body["total"], c.total) << c.query;
        if (!c.first_title.empty()) {
            EXPECT_EQ(answer.body["books"][0]["title"], c.first_title) << c.query;
        }
    }
    // The second page with limit 1 holds exactly one of the two published books.
    EXPECT_EQ(call("GET", "/api/books?page=2&limit=1").body["books"].size(), 1u);
    // Refused: limit 0 and 1000 are out of range, a negative page, non-numeric values, and a limit
    // too large for a 64-bit integer.
    for (const char* bad : {"?limit=0", "?limit=1000", "?page=-1", "?page=abc", "?category_id=x", "?limit=99999999999999999999"})
        EXPECT_EQ(call("GET", std::string("/api/books") + bad).status, 422) << bad;

    Answer categories = call("GET", "/api/books/categories");
    // Category ids come back as strings, like book ids.
    EXPECT_EQ(categories.body, json::array({{{"id", category}, {"name", "Surgery"}, {"sort_order", 1}}}));
}

TEST_F(CatalogueTest, OneBookCarriesItsRecordAndHidesUnpublishedOnes) {
    const std::string id = add_book("Periodontics", 1'500'000, "individual", true, 120, 8);
    const std::string draft = add_book("Draft", 10, "individual", false);
    Answer book = call("GET", "/api/books/" + id);
    ASSERT_EQ(book.status, 200);
    EXPECT_EQ(book.body["id"], id);
    EXPECT_EQ(book.body["price"], 1'500'000);
    EXPECT_EQ(book.body["page_count"], 120);
    EXPECT_EQ(book.body["preview_pages"], 8);
    EXPECT_EQ(book.body["sale_mode"], "individual");
    // "owned" is absent for a guest; for a signed-in customer without the book it is false.
    EXPECT_FALSE(book.body.contains("owned")) << "unknown for a guest";
    EXPECT_FALSE(book.body.contains("pdf_path"));

    Session reader = sign_in("09121000001");
    EXPECT_EQ(call("GET", "/api/books/" + id, nullptr, reader.access_token).body["owned"], false);
    EXPECT_EQ(call("GET", "/api/books/" + draft, nullptr, reader.access_token).status, 404);
    // The administrator can read a draft that customers get 404 for.
    EXPECT_EQ(call("GET", "/api/books/" + draft, nullptr, sign_in_admin().access_token).status, 200);
    // Zero, negative, encoded path separators and SQL-like text all answer 404 rather than an
    // error status.
    for (const char* path : {"/api/books/999999", "/api/books/0", "/api/books/..%2f1", "/api/books/1%20OR%201=1", "/api/books/-1"})
        EXPECT_EQ(call("GET", path).status, 404) << path;
}

TEST_F(CatalogueTest, PeopleListTheirPublishedBooksWithRoles) {
    const std::string book = add_book("Implants", 100);
    const std::string draft = add_book("Unreleased", 100, "individual", false);
    const std::string person = std::to_string(app().db().write([&](SQLite::Database& c) {
        c.exec("INSERT INTO people (name) VALUES ('Dr. Karimi')");
        const std::int64_t id = c.getLastInsertRowid();
        // The person is credited twice on the published book and once on the draft. Only the
        // published book is listed, with both roles in position order.
        exec(c, "INSERT INTO book_credits (book_id, role, person_id, position) VALUES (?, 'authors', ?, 0), (?, 'editor', ?, 1), (?, 'authors', ?, 0)",
             std::stoll(book), id, std::stoll(book), id, std::stoll(draft), id);
        return id;
    }));
    Answer answer = call("GET", "/api/people/" + person);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["name"], "Dr. Karimi");
    ASSERT_EQ(answer.body["books"].size(), 1u);
    EXPECT_EQ(answer.body["books"][0]["roles"], json::array({"authors", "editor"}));
    EXPECT_EQ(answer.body["books"][0]["credits"]["authors"][0]["name"], "Dr. Karimi");
    EXPECT_EQ(call("GET", "/api/people/424242").status, 404);
}

TEST_F(CatalogueTest, PackagesFilterByBookAndShowTheirBooks) {
    const std::string a = add_book("A", 100), b = add_book("B", 200, "package_only"), lone = add_book("Lone", 5);
    const std::string package = add_package("Starter pack", 250, {a, b});
    add_package("Draft pack", 10, {lone}, false);

    Answer all = call("GET", "/api/packages");
    // The draft package is left out, so only Starter pack is listed.
    ASSERT_EQ(all.body["packages"].size(), 1u);
    EXPECT_EQ(all.body["packages"][0]["book_ids"], json::array({a, b}));
    EXPECT_EQ(all.body["packages"][0]["book_count"], 2);
    EXPECT_EQ(call("GET", "/api/packages?book_id=" + b).body["packages"].size(), 1u);
    // Lone belongs only to the unpublished package, so filtering by it finds nothing.
    EXPECT_EQ(call("GET", "/api/packages?book_id=" + lone).body["packages"].size(), 0u);
    EXPECT_EQ(call("GET", "/api/packages?search=starter").body["packages"].size(), 1u);

    Answer one = call("GET", "/api/packages/" + package);
    ASSERT_EQ(one.status, 200);
    EXPECT_EQ(one.body["books"].size(), 2u);
    // Books come back in package order, so B, the package-only book, is second.
    EXPECT_EQ(one.body["books"][1]["sale_mode"], "package_only");
    EXPECT_EQ(call("GET", "/api/packages/987654").status, 404);
}

TEST_F(CatalogueTest, BooksAndPackagesCarryTheirGroupOnceAsCategory) {
    const std::string grouped = add_book("Grouped", 100), loose = add_book("Loose", 100);
    const std::string package = add_package("Pack", 150, {grouped, loose});
    const std::int64_t group = app().db().write([&](SQLite::Database& c) {
        c.exec("INSERT INTO categories (name, sort_order) VALUES ('Surgery', 1)");
        const std::int64_t id = c.getLastInsertRowid();
        exec(c, "UPDATE books SET category_id = ? WHERE id = ?", id, std::stoll(grouped));
        exec(c, "UPDATE packages SET category_id = ? WHERE id = ?", id, std::stoll(package));
        return id;
    });
    // A category is shown as its id as a string plus its name, with no sort_order.
    const json surgery{{"id", std::to_string(group)}, {"name", "Surgery"}};

    struct Case {
        std::string path;
        json::json_pointer record;
        json category;
    };
    // An empty json_pointer addresses the whole body. Books inside a package carry their own
    // category, so the loose book shows null even though the package has one.
    for (const Case& c : std::vector<Case>{
             {"/api/books/" + grouped, json::json_pointer(""), surgery},
             {"/api/books/" + loose, json::json_pointer(""), nullptr},
             {"/api/books?search=grouped", json::json_pointer("/books/0"), surgery},
             {"/api/packages", json::json_pointer("/packages/0"), surgery},
             {"/api/packages/" + package, json::json_pointer(""), surgery},
             {"/api/packages/" + package, json::json_pointer("/books/0"), surgery},
             {"/api/packages/" + package, json::json_pointer("/books/1"), nullptr},
         }) {
        Answer answer = call("GET", c.path);
        ASSERT_EQ(answer.status, 200) << c.path;
        const json& record = answer.body.at(c.record);
        EXPECT_EQ(record.at("category"), c.category) << c.path << c.record;
        // Neither the raw column category_id nor book_group may appear beside category.
        EXPECT_FALSE(record.contains("category_id")) << c.path << c.record;
        EXPECT_FALSE(record.contains("book_group")) << c.path << c.record;
    }
}

}  // namespace
}  // namespace quillmere::service::testing
