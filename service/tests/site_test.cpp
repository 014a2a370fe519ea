#include <nlohmann/json.hpp>

#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

using SiteTest = ServiceTest;

TEST_F(SiteTest, AnswersHealthAndUnknownApiPathsWithTheErrorEnvelope) {
    auto health = client().Get("/api/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(nlohmann::json::parse(health->body)["status"], "ok");

    write_site_file("index.html", "entry");
    auto unknown = client().Get("/api/no-such-call");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(nlohmann::json::parse(unknown->body)["detail"], "Not Found");
}

TEST_F(SiteTest, ServesTheBuiltSiteWithTheHostsFallbacks) {
    write_site_file("index.html", "entry");
    write_site_file("books/index.html", "books page");
    write_site_file("about.html", "about");
    write_site_file("assets/app-1.js", "script");
    write_site_file("../outside.txt", "secret");

    struct Case {
        const char* path;
        const char* body;
        const char* type;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"/", "entry", "text/html; charset=utf-8"},
             {"/books", "books page", "text/html; charset=utf-8"},
             {"/books/17", "entry", "text/html; charset=utf-8"},
             {"/about", "about", "text/html; charset=utf-8"},
             {"/assets/app-1.js", "script", "text/javascript; charset=utf-8"},
             {"/assets/missing.js", "entry", "text/html; charset=utf-8"},
             {"/../outside.txt", "entry", "text/html; charset=utf-8"},
             {"/%2e%2e/outside.txt", "entry", "text/html; charset=utf-8"},
             {"/books/..%2f..%2foutside.txt", "entry", "text/html; charset=utf-8"},
         }) {
        auto response = client().Get(c.path);
        ASSERT_TRUE(response) << c.path;
        EXPECT_EQ(response->status, 200) << c.path;
        EXPECT_EQ(response->body, c.body) << c.path;
        EXPECT_EQ(response->get_header_value("Content-Type"), c.type) << c.path;
    }
}

TEST_F(SiteTest, AnswersNotFoundWhenTheSiteHasNoEntryPage) {
    auto response = client().Get("/books/17");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 404);
}

}  // namespace
}  // namespace quillmere::service::testing
