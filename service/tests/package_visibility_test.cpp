// A published package shows the store only its published books; the console sees them all.
#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

using PackageVisibilityTest = ServiceTest;

// Collects each book record's id in the answer's order, so comparisons check order as well as
// membership.
std::vector<std::string> ids_of(const json& books) {
    std::vector<std::string> ids;
    for (const json& book : books) ids.push_back(book["id"]);
    return ids;
}

TEST_F(PackageVisibilityTest, AnUnpublishedBookInAPublishedPackageStaysHiddenOutsideTheConsole) {
    const std::string shown = add_book("Shown volume", 1'000);
    const std::string draft = add_book("Secret draft", 1'000, "individual", false);
    // The package lists the draft first; store answers must drop it, and console answers keep both
    // in this order.
    const std::string package = add_package("Bundle", 1'500, {draft, shown});
    const std::string customer = sign_in("09128000001").access_token;
    const std::string admin = sign_in_admin().access_token;
    const std::vector<std::string> only_shown{shown};

    // An empty token makes the request as a guest; guest and signed-in customer must see the same
    // trimmed package.
    for (const std::string& token : {std::string(), customer}) {
        const std::string who = token.empty() ? "guest" : "customer";
        const json list = call("GET", "/api/packages", nullptr, token).body["packages"];
        ASSERT_EQ(list.size(), 1u) << who;
        EXPECT_EQ(list[0]["book_ids"].get<std::vector<std::string>>(), only_shown) << who;
        // book_count counts only the visible book: 1, though the package holds two.
        EXPECT_EQ(list[0]["book_count"], 1) << who;

        const json detail = call("GET", "/api/packages/" + package, nullptr, token).body;
        EXPECT_EQ(detail["book_ids"].get<std::vector<std::string>>(), only_shown) << who;
        EXPECT_EQ(detail["book_count"], 1) << who;
        EXPECT_EQ(ids_of(detail["books"]), only_shown) << who;

        // Nor does a search or a filter find the package through the hidden book.
        for (const std::string& query : {std::string("?search=Secret"), "?book_id=" + draft})
            EXPECT_EQ(call("GET", "/api/packages" + query, nullptr, token).body["packages"].size(),
                      0u)
                << who << query;
        // The shown book still finds the package, so the filter works and only the hidden book is
        // ignored.
        EXPECT_EQ(
            call("GET", "/api/packages?book_id=" + shown, nullptr, token).body["packages"].size(),
            1u)
            << who;
    }

    const std::vector<std::string> both{draft, shown};
    // The console list and detail keep the draft, in the order the package was built.
    const json console_list = call("GET", "/api/admin/packages", nullptr, admin).body["packages"];
    ASSERT_EQ(console_list.size(), 1u);
    EXPECT_EQ(console_list[0]["book_ids"].get<std::vector<std::string>>(), both);
    const json console_detail = call("GET", "/api/admin/packages/" + package, nullptr, admin).body;
    EXPECT_EQ(console_detail["book_ids"].get<std::vector<std::string>>(), both);
    EXPECT_EQ(ids_of(console_detail["books"]), both);
}

}  // namespace
}  // namespace quillmere::service::testing
