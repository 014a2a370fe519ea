// The admin API: the operations of the console (refusals are derived from the route table).
#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

using AdminTest = ServiceTest;

TEST_F(AdminTest, BooksAreCreatedWithCreditsAndTagsAndEditedInPlace) {
    const std::string token = sign_in_admin().access_token;
    const std::string group = call("POST", "/api/admin/categories", {{"name", "Surgery"}, {"sort_order", 2}}, token).body["id"];
    const std::string tag = call("POST", "/api/admin/tags", {{"name", "Atlas"}}, token).body["id"];
    // The name differs only in letter case and is refused with 409, so tag names must be unique
    // regardless of case.
    EXPECT_EQ(call("POST", "/api/admin/tags", {{"name", "atlas"}}, token).status, 409);
    // A prefix of the name finds the tag, and the answer holds only its id and name.
    EXPECT_EQ(call("GET", "/api/admin/tags/search?q=atl&limit=5", nullptr, token).body, json::array({{{"id", tag}, {"name", "Atlas"}}}));

    // The second author is blank, so the created book is expected to report one author below.
    json body{{"title", "Implant Atlas"}, {"price", 2'000'000}, {"preview_pages", 3}, {"category_id", group}, {"tag_ids", {tag}},
              {"credits", {{"authors", {"Dr. A", " "}}, {"editor", {{{"name", "Dr. B"}}}}}}, {"published", false},
              {"sale_mode", "both"}, {"physical_url", "https://shop.example/implant"}};
    Answer created = call("POST", "/api/admin/books", body, token);
    ASSERT_EQ(created.status, 201) << created.raw;
    const std::string id = created.body["id"];
    EXPECT_EQ(created.body["category"]["name"], "Surgery");
    EXPECT_EQ(created.body["tags"][0]["name"], "Atlas");
    EXPECT_EQ(created.body["credits"]["authors"].size(), 1u);
    EXPECT_EQ(created.body["credits"]["editor"][0]["name"], "Dr. B");
    // No file was uploaded, so the book has no PDF path yet.
    EXPECT_EQ(created.body["pdf_path"], nullptr);
    // Created with published false, the book stays hidden from the public route until the PATCH
    // below.
    EXPECT_EQ(call("GET", "/api/books/" + id).status, 404) << "unpublished";

    // A PATCH touches only the fields it names, so the title set at creation survives.
    Answer published = call("PATCH", "/api/admin/books/" + id, {{"published", true}}, token);
    EXPECT_EQ(published.body["published"], true);
    EXPECT_EQ(published.body["title"], "Implant Atlas");
    EXPECT_EQ(call("GET", "/api/books/" + id).status, 200);
    // Admin search matches the title regardless of case.
    EXPECT_EQ(call("GET", "/api/admin/books?search=implant", nullptr, token).body["total"], 1);

    // Dr. A and Dr. B from the credits are the two people, each linked to this one book.
    Answer people = call("GET", "/api/admin/people?limit=200&offset=0", nullptr, token);
    EXPECT_EQ(people.body["total"], 2);
    EXPECT_EQ(people.body["people"][0]["book_count"], 1);
    // Deleting a person removes only that person, and one remains.
    EXPECT_EQ(call("DELETE", "/api/admin/people/" + people.body["people"][0]["id"].get<std::string>(), nullptr, token).status, 200);
    EXPECT_EQ(call("GET", "/api/admin/people", nullptr, token).body["total"], 1);

    // Each body breaks one rule: an empty title, a negative price, a price given as text, an
    // unknown sale mode, a category that does not exist, a tag id that is not a number, an unknown
    // credit role, a link that is not a web address, and a published flag that is not a boolean.
    for (const json& bad : {json{{"title", ""}}, json{{"price", -1}}, json{{"price", "12"}}, json{{"sale_mode", "rent"}},
                            json{{"category_id", "9999"}}, json{{"tag_ids", {"abc"}}}, json{{"credits", {{"poets", {"X"}}}}},
                            json{{"physical_url", "javascript:alert(1)"}}, json{{"published", "yes"}}})
        EXPECT_EQ(call("PATCH", "/api/admin/books/" + id, bad, token).status, 422) << bad.dump();
    // An unknown book id gets 404 even with a valid body.
    EXPECT_EQ(call("PATCH", "/api/admin/books/424242", {{"title", "x"}}, token).status, 404);
    // Deleting the category leaves its books in place with no category.
    EXPECT_EQ(call("DELETE", "/api/admin/categories/" + group, nullptr, token).status, 200);
    EXPECT_EQ(call("GET", "/api/admin/books/" + id, nullptr, token).body["category"], nullptr);
    EXPECT_EQ(call("DELETE", "/api/admin/books/" + id, nullptr, token).status, 200);
    // A second delete of the same book finds nothing.
    EXPECT_EQ(call("DELETE", "/api/admin/books/" + id, nullptr, token).status, 404);
}

TEST_F(AdminTest, UserRoleBalanceBlockAndPasswordChanges) {
    Session admin = sign_in_admin();
    Session user = sign_in("09125000002", "Customer");
    const std::string& token = admin.access_token;
    const std::string base = "/api/admin/users/" + user.user_id;

    // The new balance travels in the query string, not the body, and the user's own wallet shows
    // it at once.
    EXPECT_EQ(call("PATCH", base + "/balance?balance=3000000", nullptr, token).status, 200);
    EXPECT_EQ(call("GET", "/api/wallet/balance", nullptr, user.access_token).body["balance"], 3'000'000);
    // All four get 422: a negative amount, text, a missing parameter, and a twenty-digit number
    // beyond the 64-bit range.
    for (const char* bad : {"?balance=-1", "?balance=abc", "", "?balance=99999999999999999999"})
        EXPECT_EQ(call("PATCH", base + "/balance" + bad, nullptr, token).status, 422) << bad;
    // With the balance that was shown: refused when it moved since, applied when it did not.
    EXPECT_EQ(call("PATCH", base + "/balance?balance=100&expected_balance=2500000", nullptr, token).status, 409);
    // The refused change left the balance untouched.
    EXPECT_EQ(call("GET", "/api/wallet/balance", nullptr, user.access_token).body["balance"], 3'000'000);
    // With expected_balance equal to the current 3,000,000 the update goes through.
    EXPECT_EQ(call("PATCH", base + "/balance?balance=100&expected_balance=3000000", nullptr, token).status, 200);
    EXPECT_EQ(call("GET", "/api/wallet/balance", nullptr, user.access_token).body["balance"], 100);
    // A non-numeric expected_balance is refused as malformed, not as a conflict.
    EXPECT_EQ(call("PATCH", base + "/balance?balance=3000000&expected_balance=x", nullptr, token).status, 422);
    // The balance is now 100, so this expected value matches. The balance returns to 3,000,000,
    // the figure the user listing shows later.
    EXPECT_EQ(call("PATCH", base + "/balance?balance=3000000&expected_balance=100", nullptr, token).status, 200);

    // An unknown role name is 422, while an admin demoting their own account gets 400.
    EXPECT_EQ(call("PATCH", base + "/role", {{"role", "owner"}}, token).status, 422);
    EXPECT_EQ(call("PATCH", "/api/admin/users/" + admin.user_id + "/role", {{"role", "customer"}}, token).status, 400);
    // An admin-set password works for phone and password login immediately.
    EXPECT_EQ(call("PATCH", base + "/password", {{"new_password", "admin-set-1"}}, token).status, 200);
    EXPECT_EQ(call("POST", "/api/auth/login", {{"phone", "09125000002"}, {"password", "admin-set-1"}}).status, 200);

    // Blocking reaches tokens already issued: the access token gets 403, the refresh token 401,
    // and password login 403.
    EXPECT_EQ(call("PATCH", base + "/block?blocked=true", nullptr, token).status, 200);
    EXPECT_EQ(call("GET", "/api/auth/me", nullptr, user.access_token).status, 403);
    EXPECT_EQ(call("POST", "/api/auth/refresh", {{"refresh_token", user.refresh_token}}).status, 401);
    EXPECT_EQ(call("POST", "/api/auth/login", {{"phone", "09125000002"}, {"password", "admin-set-1"}}).status, 403);
    // Moving the clock 61 seconds lets a new code be sent, yet even the correct code gets 403 for
    // a blocked user.
    app().advance_clock(61);
    ASSERT_EQ(call("POST", "/api/auth/otp/request", {{"channel", "phone"}, {"phone", "09125000002"}}).status, 200);
    EXPECT_EQ(call("POST", "/api/auth/otp/verify", {{"channel", "phone"}, {"phone", "09125000002"}, {"code", last_code("09125000002")}}).status, 403);

    // Search by name still lists the blocked user, with the balance restored above.
    Answer listed = call("GET", "/api/admin/users?search=Customer", nullptr, token);
    ASSERT_EQ(listed.body["users"].size(), 1u);
    EXPECT_EQ(listed.body["users"][0]["is_blocked"], true);
    EXPECT_EQ(listed.body["users"][0]["balance"], 3'000'000);
    // Changing the block flag of an unknown user id gets 404.
    EXPECT_EQ(call("PATCH", "/api/admin/users/999999/block?blocked=false", nullptr, token).status, 404);
}

TEST_F(AdminTest, ReportsCountPurchasesSalesAndPresence) {
    // Alpha is bought alone, and Beta reaches the buyer only through the package.
    const std::string a = add_book("Alpha", 1'000), b = add_book("Beta", 500);
    const std::string package = add_package("Pack", 1'200, {b});
    Session admin = sign_in_admin();
    Session buyer = sign_in("09125000003");
    // 10,000 covers both purchases: 1,000 for Alpha and 1,200 for the package.
    set_balance(buyer.user_id, 10'000);
    ASSERT_EQ(call("POST", "/api/books/" + a + "/purchase", nullptr, buyer.access_token).status, 200);
    ASSERT_EQ(call("POST", "/api/packages/" + package + "/purchase", nullptr, buyer.access_token).status, 200);
    ASSERT_EQ(call("POST", "/api/auth/presence/heartbeat", {{"platform", "android"}}, buyer.access_token).status, 200);

    const std::string& token = admin.access_token;
    // Two payments give three rows, and type=paid below counts two, so one row is not a paid
    // purchase. Revenue is 1,000 + 1,200 = 2,200.
    Answer all = call("GET", "/api/admin/purchases?type=all&page=1&limit=50", nullptr, token);
    EXPECT_EQ(all.body["total"], 3);
    EXPECT_EQ(all.body["revenue_total"], 2'200);
    EXPECT_EQ(all.body["unique_buyers"], 1);
    EXPECT_EQ(call("GET", "/api/admin/purchases?type=paid", nullptr, token).body["total"], 2);
    // type=package lists the package purchase under its own title.
    EXPECT_EQ(call("GET", "/api/admin/purchases?type=package", nullptr, token).body["items"][0]["item_title"], "Pack");
    // q matches an item title regardless of case.
    EXPECT_EQ(call("GET", "/api/admin/purchases?q=alpha", nullptr, token).body["total"], 1);
    // Page 2 at two rows per page holds the one remaining row of three.
    EXPECT_EQ(call("GET", "/api/admin/purchases?page=2&limit=2", nullptr, token).body["items"].size(), 1u);
    // An unknown type is refused rather than ignored.
    EXPECT_EQ(call("GET", "/api/admin/purchases?type=gifts", nullptr, token).status, 422);

    Answer sales = call("GET", "/api/admin/stats/sales?limit=20", nullptr, token);
    EXPECT_EQ(sales.body["total_revenue"], 2'200);
    // The top book in the sales report was sold once.
    EXPECT_EQ(sales.body["books"][0]["sales_count"], 1);
    // The buyer's library holds two entries after buying one book and one package.
    EXPECT_EQ(call("GET", "/api/admin/users/" + buyer.user_id + "/library", nullptr, token).body.size(), 2u);

    // The heartbeat makes the buyer count as online. After 120 seconds without another one the
    // count falls to zero.
    Answer online = call("GET", "/api/admin/online", nullptr, token);
    EXPECT_EQ(online.body["count"], 1);
    EXPECT_EQ(online.body["users"][0]["id"], buyer.user_id);
    app().advance_clock(120);
    EXPECT_EQ(call("GET", "/api/admin/online", nullptr, token).body["count"], 0);
}

TEST_F(AdminTest, PackagesAreManagedAndStartUnpublished) {
    const std::string token = sign_in_admin().access_token;
    const std::string a = add_book("A", 10), b = add_book("B", 20);
    // Book ids are given with B before A, and the answer keeps that order.
    Answer created = call("POST", "/api/admin/packages", {{"title", "Duo"}, {"price", 25}, {"book_ids", {b, a}}}, token);
    ASSERT_EQ(created.status, 201) << created.raw;
    // A new package starts unpublished even though the body does not say so, and the public route
    // answers 404.
    EXPECT_EQ(created.body["published"], false);
    EXPECT_EQ(created.body["book_ids"], json::array({b, a}));
    const std::string id = created.body["id"];
    EXPECT_EQ(call("GET", "/api/packages/" + id).status, 404);
    // One PATCH both publishes and replaces the book list, so the count drops to one.
    EXPECT_EQ(call("PATCH", "/api/admin/packages/" + id, {{"published", true}, {"book_ids", {a}}}, token).body["book_count"], 1);
    EXPECT_EQ(call("GET", "/api/packages/" + id).status, 200);
    // A book id that does not exist makes the whole PATCH 422.
    EXPECT_EQ(call("PATCH", "/api/admin/packages/" + id, {{"book_ids", {"31337"}}}, token).status, 422);
    // Search matches the package title regardless of case.
    EXPECT_EQ(call("GET", "/api/admin/packages?search=duo", nullptr, token).body["packages"].size(), 1u);
    EXPECT_EQ(call("DELETE", "/api/admin/packages/" + id, nullptr, token).status, 200);
    // After deletion the admin route also answers 404.
    EXPECT_EQ(call("GET", "/api/admin/packages/" + id, nullptr, token).status, 404);
}

TEST_F(AdminTest, UserSearchFindsANumberHoweverItIsWritten) {
    const std::string token = sign_in_admin().access_token;
    const std::string wanted = sign_in("09121234567", "Sima Rad").user_id;
    // This user's number does match the last search term, "0935 111", but each case only checks
    // whether the wanted user is found.
    sign_in("09351112233", "Other Person");
    struct Case {
        std::string search;
        bool finds;
    };
    // Every spelling of the same number finds it: without the leading zero, with country code 98,
    // with a plus, spaces or dashes, in Persian or Arabic-Indic digits, and by a prefix or suffix.
    // Name parts match regardless of case. One changed digit does not.
    for (const Case& c : std::vector<Case>{{"09121234567", true},
                                           {"9121234567", true},
                                           {"989121234567", true},
                                           {"+98 912 123 4567", true},
                                           {"0912-123-4567", true},
                                           {"۰۹۱۲۱۲۳۴۵۶۷", true},   // Persian digits
                                           {"٠٩١٢١٢٣٤٥٦٧", true},   // Arabic-Indic digits
                                           {"۰۹۱۲ ۱۲۳", true},      // part of the number
                                           {"234567", true},
                                           {"Sima", true},
                                           {"rad", true},
                                           {"09121234568", false},
                                           {"0935 111", false}}) {
        // The search term is URL-encoded so spaces, the plus sign and non-ASCII digits reach the
        // server intact.
        const json users = call("GET", "/api/admin/users?search=" + httplib::detail::encode_query_param(c.search), nullptr, token).body["users"];
        bool found = false;
        // Only the wanted user matters, and other matches in the list are ignored.
        for (const json& user : users) found = found || user["id"] == wanted;
        EXPECT_EQ(found, c.finds) << c.search;
    }
}

TEST_F(AdminTest, PresenceReportsTheClientPlatformFromTheBodyOrTheHeader) {
    const std::string token = sign_in_admin().access_token;
    const Session user = sign_in("09125000009");
    struct Case {
        std::string body_platform, header_platform, reported;
    };
    // The body's platform wins over the header. The header counts only when the body names none,
    // and an unknown name is reported as web.
    for (const Case& c : std::vector<Case>{{"linux", "", "linux"},
                                           {"android", "", "android"},
                                           {"windows", "linux", "windows"},
                                           {"macos", "", "macos"},
                                           {"web", "", "web"},
                                           {"", "linux", "linux"},
                                           {"toaster", "", "web"}}) {
        // The heartbeat goes through the raw client so the platform header can be set next to the
        // bearer token.
        httplib::Headers headers{{"Authorization", "Bearer " + user.access_token}};
        if (!c.header_platform.empty()) headers.emplace("X-Quillmere-Client-Platform", c.header_platform);
        // An empty body platform sends an empty object, leaving only the header.
        const json body = c.body_platform.empty() ? json::object() : json{{"platform", c.body_platform}};
        ASSERT_EQ(client().Post("/api/auth/presence/heartbeat", headers, body.dump(), "application/json")->status, 200);
        // Each case overwrites the same user's last_platform, so the record reflects this
        // iteration's heartbeat.
        const json record = call("GET", "/api/admin/users/" + user.user_id, nullptr, token).body;
        EXPECT_EQ(record["last_platform"], c.reported) << c.body_platform << " / " << c.header_platform;
    }
}

}  // namespace
}  // namespace quillmere::service::testing
