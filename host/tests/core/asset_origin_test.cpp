/*
 * Tests how a request path is resolved to an asset key through a chain of fallbacks, and how the
 * content type follows the key that answered. The fixture table holds an entry page, folder index
 * pages, a plain .html page and hashed build files. Corrupting entries shows that a value which
 * cannot be read counts as missing.
 */
#include <gtest/gtest.h>

#include "core/asset_origin.hpp"
#include "core/test_assets.hpp"

namespace quillmere {
namespace {

class AssetOrigin : public ::testing::Test {
protected:
    // Each test gets a fresh fixture, so corruptions made in one test do not reach the next.
    testing::TestAssets assets{{
        {"/index.html", "entry"},
        {"/books/index.html", "books page"},
        {"/help/index.html", "help page"},
        {"/assets/app-1a2b.js", "app script"},
        {"/assets/app-1a2b.css", "styles"},
        {"/about.html", "about"},
        {"/logo.svg", "<svg/>"},
        {"/.vite/ssr-manifest.json", "{}"},
    }};
};

TEST_F(AssetOrigin, ResolvesPathsThroughTheFallbacksInOrder) {
    struct Case {
        std::string_view request, key;
    };
    // The cases cover each fallback. An exact key wins. A folder path gets its index.html, and a
    // bare name gets .html. Query strings are dropped and percent escapes are decoded before
    // lookup. Anything else falls back to /index.html, including unknown paths, bad or cut-off
    // escapes, a NUL byte and a parent segment.
    for (const Case& c : std::initializer_list<Case>{
             {"/", "/index.html"},
             {"", "/index.html"},
             {"/books", "/books/index.html"},
             {"/books/17", "/index.html"},
             {"/help?tab=2", "/help/index.html"},
             {"/about", "/about.html"},
             {"/assets/app-1a2b.js", "/assets/app-1a2b.js"},
             {"/assets/missing-0000.js", "/index.html"},
             {"/%61ssets/app-1a2b.css", "/assets/app-1a2b.css"},
             {"/.vite/ssr-manifest.json", "/.vite/ssr-manifest.json"},
             {"/../etc/passwd", "/index.html"},
             {"/books%00", "/index.html"},
             {"/bad%zzescape", "/index.html"},
             {"/trailing%", "/index.html"},
         }) {
        auto response = resolve_asset(assets.table(), c.request);
        ASSERT_TRUE(response) << c.request;
        EXPECT_EQ(response->key, c.key) << c.request;
    }
}

TEST_F(AssetOrigin, ACorruptValueCountsAsMissingAndFallsThrough) {
    assets.corrupt("/books/index.html");
    assets.corrupt("/assets/app-1a2b.js");
    EXPECT_EQ(resolve_asset(assets.table(), "/books")->key, "/index.html");
    EXPECT_EQ(resolve_asset(assets.table(), "/assets/app-1a2b.js")->key, "/index.html");
    EXPECT_EQ(resolve_asset(assets.table(), "/help")->key, "/help/index.html");
}

// With the entry page gone, a path still resolves through its own fallback ("/books" finds its
// index page). Only a path with nothing else to fall back on ("/books/17") is not found.
TEST_F(AssetOrigin, AnswersNotFoundOnlyWhenEvenTheEntryPageIsMissing) {
    assets.corrupt("/index.html");
    EXPECT_FALSE(resolve_asset(assets.table(), "/books/17"));
    EXPECT_TRUE(resolve_asset(assets.table(), "/books"));
}

// The extension match ignores case, as "/logo.PNG" shows, and an unknown extension gets
// application/octet-stream.
TEST(ContentType, FollowsTheExtensionOfTheKeyThatAnswered) {
    for (auto [key, type] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"/index.html", "text/html; charset=utf-8"},
             {"/assets/a.js", "text/javascript; charset=utf-8"},
             {"/assets/a.css", "text/css; charset=utf-8"},
             {"/desktop-release.json", "application/json"},
             {"/logo.svg", "image/svg+xml"},
             {"/logo.PNG", "image/png"},
             {"/landing/a.jpg", "image/jpeg"},
             {"/sitemap.xml", "application/xml"},
             {"/robots.txt", "text/plain; charset=utf-8"},
             {"/unknown.bin", "application/octet-stream"},
         }) {
        EXPECT_EQ(content_type_for(key), type) << key;
    }
}

}  // namespace
}  // namespace quillmere
