/*
 * Drives the running server over loopback HTTP to check its site and API fallbacks. It covers
 * health and unknown API paths, how page paths map to built files with the entry page as fallback,
 * paths that try to leave the site folder, and Brotli compression of text files. Each fixture test
 * writes files into its fresh site folder before requesting them. The last test calls
 * accepts_brotli directly on Accept-Encoding values without a server.
 */
#include <nlohmann/json.hpp>

#include "http/site_compression.hpp"
#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

using SiteTest = ServiceTest;

TEST_F(SiteTest, AnswersHealthAndUnknownApiPathsWithTheErrorEnvelope) {
    auto health = client().Get("/api/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(nlohmann::json::parse(health->body)["status"], "ok");

    // An entry page exists, yet the unknown API path must still get the JSON 404 rather than the
    // page.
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
    // This file lands beside the site folder, not inside it, so none of the requests below may
    // return it.
    write_site_file("../outside.txt", "secret");

    struct Case {
        const char* path;
        const char* body;
        const char* type;
    };
    // Per these cases, a folder serves its index.html and an extensionless path serves name.html.
    // An existing file gets a type from its extension. Anything else, including missing assets and
    // plain or percent-encoded parent steps, falls back to the entry page with status 200.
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

// With no index.html there is nothing to fall back to, so a page path gets 404.
TEST_F(SiteTest, AnswersNotFoundWhenTheSiteHasNoEntryPage) {
    auto response = client().Get("/books/17");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 404);
}

TEST_F(SiteTest, SendsTextFilesBrotliCompressedOnceAndFollowsChangesToThem) {
    // A long, repetitive body, so compression clearly applies.
    const std::string script(20000, 'x');
    write_site_file("assets/app-2.js", script);
    write_site_file("logo.png", "not really a picture");
    const httplib::Headers brotli{{"Accept-Encoding", "gzip, deflate, br"}};

    // The client undoes one layer of compression: the body must come back as written.
    for (int round = 0; round < 2; ++round) {
        // The second round must be served the same way; by the test name, the compressed form is
        // made once and reused.
        auto response = client().Get("/assets/app-2.js", brotli);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->get_header_value("Content-Encoding"), "br");
        EXPECT_EQ(response->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
        EXPECT_EQ(response->body, script);
    }
    // The rewrite must replace any compressed copy kept so far; a stale copy would send back the
    // 20000 x's.
    write_site_file("assets/app-2.js", "changed");
    auto changed = client().Get("/assets/app-2.js", brotli);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->body, "changed");

    // A PNG is not a text type, so it goes out uncompressed by Brotli even when br is offered.
    auto picture = client().Get("/logo.png", brotli);
    ASSERT_TRUE(picture);
    EXPECT_NE(picture->get_header_value("Content-Encoding"), "br");
    EXPECT_EQ(picture->body, "not really a picture");

    // Without br in Accept-Encoding the server must not use it. Any gzip layer would be undone by
    // the client, so the body still matches.
    auto gzip_only = client().Get("/assets/app-2.js", httplib::Headers{{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(gzip_only);
    EXPECT_NE(gzip_only->get_header_value("Content-Encoding"), "br");
    EXPECT_EQ(gzip_only->body, "changed");
}

// Per these cases, the names are compared without regard to case and as whole tokens, so "brotli"
// is not br. A q of zero, however many decimals are written, refuses. An empty header offers
// nothing.
TEST(SiteCompressionTest, ReadsWhetherTheClientTakesBrotli) {
    for (const auto& [value, accepted] : std::initializer_list<std::pair<const char*, bool>>{
             {"br", true},
             {"gzip, deflate, br, zstd", true},
             {"gzip;q=1.0, BR;q=0.5", true},
             {"br;q=0", false},
             {"br; q=0.000", false},
             {"gzip, brotli", false},
             {"", false},
         })
        EXPECT_EQ(accepts_brotli(value), accepted) << value;
}

}  // namespace
}  // namespace quillmere::service::testing
