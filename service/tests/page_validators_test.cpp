// Page images are kept by the reader's browser only, and each reuse is confirmed
// by the service after the same entitlement check as a fresh read.
#include "render/demo.hpp"
#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

class PageValidatorsTest : public ServiceTest {
  protected:
    // Renders a demo PDF with the given page count and posts it as a multipart file to the book's
    // upload route; returns the HTTP status, or 0 when no response came back.
    int upload_pdf(const std::string& book, int pages, const std::string& token) {
        auto pdf = render::demo_pdf("Validated", pages, 0x336699);
        EXPECT_TRUE(pdf);
        httplib::MultipartFormDataItems items{{"file",
                                               std::string(pdf.value().begin(), pdf.value().end()),
                                               "v.pdf", "application/pdf"}};
        auto result = client().Post("/api/admin/books/" + book + "/upload-pdf",
                                    {{"Authorization", "Bearer " + token}}, items);
        return result ? result->status : 0;
    }

    // Sends Authorization and If-None-Match only when given, so an empty token makes a guest
    // request and an empty etag a plain one.
    httplib::Result get(const std::string& path, const std::string& token,
                        const std::string& etag = "") {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        if (!etag.empty()) headers.emplace("If-None-Match", etag);
        return client().Get(path, headers);
    }
};

TEST_F(PageValidatorsTest, AKeptPageIsConfirmedOnlyToTheEntitled) {
    const std::string admin = sign_in_admin().access_token;
    const std::string buyer = sign_in("09129000001").access_token;
    const std::string stranger = sign_in("09129000002").access_token;
    const std::string book = add_book("Paid", 1'000, "individual", true, 0, 1);
    ASSERT_EQ(upload_pdf(book, 3, admin), 200);
    set_balance(call("GET", "/api/auth/me", nullptr, buyer).body["id"], 1'000);
    ASSERT_EQ(call("POST", "/api/books/" + book + "/purchase", nullptr, buyer).status, 200);
    // Page 2 is the one checked: the stranger and the guest get 403 for it below, so only the
    // purchase lets the buyer read it.
    const std::string page = "/api/books/" + book + "/pages/2";

    auto first = get(page, buyer);
    ASSERT_EQ(first->status, 200);
    // private keeps shared caches from storing the image, and no-cache makes the browser ask again
    // before each reuse, which is when the entitlement check runs.
    EXPECT_EQ(first->get_header_value("Cache-Control"), "private, no-cache");
    const std::string etag = first->get_header_value("ETag");
    // A quoted tag: at least one character between the two quotes.
    ASSERT_GE(etag.size(), 3u);
    EXPECT_EQ(etag.front(), '"');
    auto thumb = get(page + "/thumb", buyer);
    // The thumbnail and another page must have tags of their own, so a kept copy of one never
    // validates another.
    EXPECT_NE(thumb->get_header_value("ETag"), etag);
    EXPECT_NE(get("/api/books/" + book + "/pages/3", buyer)->get_header_value("ETag"), etag);

    struct Case {
        const char* who;
        std::string token;
        std::string if_none_match;
        int status;
    };
    // An exact tag, the tag as a weak one inside a list, and "*" all get 304; a tag that matches
    // nothing gets the full image. A matching tag does not help a stranger or guest, who still get
    // 403, and a forged token gets 401.
    for (const Case& c : std::vector<Case>{
             {"buyer, same copy", buyer, etag, 304},
             {"buyer, copy in a list, weak", buyer, "\"other\", W/" + etag, 304},
             {"buyer, any copy", buyer, "*", 304},
             {"buyer, another copy", buyer, "\"other\"", 200},
             {"stranger", stranger, etag, 403},
             {"guest", "", etag, 403},
             {"forged token", "forged.token.value", etag, 401},
         }) {
        auto answer = get(page, c.token, c.if_none_match);
        ASSERT_TRUE(answer) << c.who;
        EXPECT_EQ(answer->status, c.status) << c.who;
        if (c.status == 304) {
            EXPECT_TRUE(answer->body.empty()) << c.who;
            EXPECT_EQ(answer->get_header_value("ETag"), etag) << c.who;
            EXPECT_EQ(answer->get_header_value("Cache-Control"), "private, no-cache") << c.who;
        }
        if (c.status == 200) {
            EXPECT_TRUE(answer->body == first->body) << c.who;
        }
        if (c.status >= 400) {
            // A refusal must not carry image bytes; the search is for the three bytes each served
            // page image starts with.
            EXPECT_EQ(answer->body.find("\xFF\xD8\xFF"), std::string::npos) << c.who;
        }
    }

    // A new file for the book makes every kept copy stale.
    ASSERT_EQ(upload_pdf(book, 4, admin), 200);
    // After the new upload the old tag no longer matches, so the full image comes back under a new
    // tag.
    auto renewed = get(page, buyer, etag);
    EXPECT_EQ(renewed->status, 200);
    EXPECT_NE(renewed->get_header_value("ETag"), etag);
}

}  // namespace
}  // namespace quillmere::service::testing
