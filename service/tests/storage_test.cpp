// What a database error becomes: a constraint violation is the caller's conflict
// (409 with its text), anything else stays a fault.
#include "service_fixture.hpp"

#include <string>
#include <vector>

namespace quillmere::service::testing {
namespace {

using StorageTest = ServiceTest;

// The fixed text every constraint violation becomes, whatever SQLite itself reported.
constexpr const char* kConflictText = "This conflicts with existing data";

TEST_F(StorageTest, AConstraintTheDomainDidNotForeseeReachesTheClientAs409) {
    // Group names are not unique; a unique index stands in for any constraint the checks miss.
    app().db().write([](SQLite::Database& c) {
        c.exec("CREATE UNIQUE INDEX categories_by_name ON categories (name)");
    });
    const std::string token = sign_in_admin().access_token;
    ASSERT_EQ(call("POST", "/api/admin/categories", {{"name", "Surgery"}}, token).status, 201);

    Answer again = call("POST", "/api/admin/categories", {{"name", "Surgery"}}, token);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.body, json({{"detail", kConflictText}}));
    // Only one category is listed, so the refused insert left no row.
    EXPECT_EQ(call("GET", "/api/admin/categories", nullptr, token).body.size(), 1u);
}

TEST_F(StorageTest, OnlyConstraintViolationsBecomeConflictsAndTheWriteIsUndone) {
    Database& db = app().db();
    // The expectations below treat 'atlas' as clashing with this 'Atlas'.
    db.write([](SQLite::Database& c) { c.exec("INSERT INTO tags (name) VALUES ('Atlas')"); });
    struct Case {
        const char* name;
        bool in_write;
        std::vector<std::string> statements;
        bool conflict;
    };
    // The second case runs a good insert before a failing one, to show the whole write is undone.
    // The third shows that a read callback maps constraint errors the same way. Bad SQL must stay
    // a SQLite::Exception.
    for (const Case& each : std::vector<Case>{
             {"unique in a write", true, {"INSERT INTO tags (name) VALUES ('atlas')"}, true},
             {"check after an insert in a write",
              true,
              {"INSERT INTO tags (name) VALUES ('Undone')",
               "INSERT INTO books (title, price, created_at) VALUES ('Atlas', -5, 0)"},
              true},
             {"not null in a read", false, {"INSERT INTO tags (name) VALUES (NULL)"}, true},
             {"bad SQL", true, {"INSERT INTO no_such_table VALUES (1)"}, false},
         }) {
        auto work = [&](SQLite::Database& c) {
            for (const std::string& sql : each.statements) c.exec(sql);
        };
        try {
            each.in_write ? db.write(work) : db.read(work);
            // Reached only if neither call threw, which no case expects.
            ADD_FAILURE() << each.name << ": nothing was thrown";
        } catch (const ApiError& error) {
            EXPECT_TRUE(each.conflict) << each.name << ": " << error.what();
            EXPECT_EQ(error.status, 409) << each.name;
            EXPECT_EQ(error.detail, kConflictText) << each.name;
        } catch (const SQLite::Exception& error) {
            EXPECT_FALSE(each.conflict) << each.name << ": " << error.what();
        }
    }
    // The failed writes left nothing behind, and the pool still serves.
    EXPECT_EQ(db.read([](SQLite::Database& c) { return *scalar(c, "SELECT COUNT(*) FROM tags"); }),
              1);
}

}  // namespace
}  // namespace quillmere::service::testing
