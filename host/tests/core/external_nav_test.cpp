/*
 * Tests the navigation guard. decide_navigation keeps the service domain, its subdomains, loopback
 * hosts and non-web schemes inside the view, and sends other http(s) hosts out. service_domain_of
 * derives that domain from a site origin. The plugin passes outside addresses to the launcher and
 * cancels the navigation, writing any launch failure to its error stream once the launcher ends.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/external_nav.hpp"
#include "core/fake_launcher.hpp"

namespace quillmere {
namespace {

constexpr std::string_view domain = "shop.example";

TEST(NavigationDecision, KeepsOwnHostsInsideAndSendsOthersOut) {
    using enum NavigationDecision;
    struct Case {
        std::string_view address;
        NavigationDecision decision;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"https://shop.example/books", allow},
             {"http://shop.example:8080/x?y#z", allow},
             {"https://www.shop.example/", allow},
             {"https://a.b.c.shop.example/deep", allow},
             {"https://SHOP.Example/Books", allow},
             {"HTTPS://WWW.SHOP.EXAMPLE", allow},
             {"https://evilshop.example/", open_outside},
             {"https://myshop.example/", open_outside},
             {"https://shop.example.evil.com/", open_outside},
             {"https://shop.example@evil.com/", open_outside},
             {"https://user:pw@shop.example.attacker.net/", open_outside},
             {"https://evil.com@shop.example/", allow},
             {"https://shop.examplex/", open_outside},
             {"https://example/", open_outside},
             {"https://publisher.example/catalogue", open_outside},
             {"http://localhost:5173/", allow},
             {"http://LOCALHOST/", allow},
             {"http://app.localhost/x", allow},
             {"http://a.b.localhost:9/", allow},
             {"http://notlocalhost/", open_outside},
             {"http://localhost.evil.com/", open_outside},
             {"http://127.0.0.1:8787/api/health", allow},
             {"http://127.0.0.2/", open_outside},
             {"http://0.0.0.0:80/", allow},
             {"http://[::1]/", allow},
             {"http://[::1]:3000/path", allow},
             {"http://[::2]/", open_outside},
             {"http:///no-host", open_outside},
             {"quillmere://localhost/index.html", allow},
             {"about:blank", allow},
             {"data:text/html,<p>hi</p>", allow},
             {"blob:quillmere://localhost/1234", allow},
             {"mailto:someone@example.com", allow},
             {"tel:+98123", allow},
             {"ftp://evil.com/", allow},
         }) {
        const auto url = parse_url(c.address);
        ASSERT_TRUE(url) << c.address;
        EXPECT_EQ(decide_navigation(*url, domain), c.decision) << c.address;
    }
    // A default Url has an empty scheme, which counts as not web, so it stays inside.
    EXPECT_EQ(decide_navigation(Url{}, domain), allow) << "empty scheme";
}

// With no service domain, every remote host goes out and only local hosts stay inside.
TEST(NavigationDecision, AnEmptyServiceDomainKeepsOnlyTheLocalMachine) {
    EXPECT_EQ(decide_navigation(*parse_url("https://anything.example/"), ""), NavigationDecision::open_outside);
    EXPECT_EQ(decide_navigation(*parse_url("http://localhost/"), ""), NavigationDecision::allow);
}

// Keeps only the origin's host, lower-cased and without port or path, keeps IPv6 brackets, and
// gives an empty string for text that is not an origin.
TEST(NavigationDecision, ServiceDomainComesFromTheSiteOrigin) {
    EXPECT_EQ(service_domain_of("http://127.0.0.1:8787"), "127.0.0.1");
    EXPECT_EQ(service_domain_of("https://Books.Shop.Example:8443/base"), "books.shop.example");
    EXPECT_EQ(service_domain_of("http://[::1]:8787"), "[::1]");
    EXPECT_EQ(service_domain_of("not an origin"), "");
}

TEST(ExternalNavPlugin, HandsOutsideAddressesToTheLauncherAndAlwaysCancels) {
    auto launcher = std::make_shared<testing::FakeLauncher>();
    std::ostringstream errors;
    // The domain is given in mixed case, so the plugin must fold it before matching.
    const Plugin guard = external_nav_plugin(launcher, "Shop.Example", errors);
    EXPECT_EQ(guard.name, "external-nav");
    EXPECT_TRUE(guard.page_script.empty());
    EXPECT_TRUE(guard.commands.empty());

    // on_navigation returns true to let the view go on and false to cancel. A cancelled address is
    // passed to the launcher unchanged, query included.
    EXPECT_TRUE(guard.on_navigation(*parse_url("https://www.shop.example/books")));
    EXPECT_FALSE(guard.on_navigation(*parse_url("https://publisher.example/a?b=1")));
    EXPECT_EQ(launcher->opened, std::vector<std::string>{"https://publisher.example/a?b=1"});
    EXPECT_EQ(errors.str(), "");

    // The navigation is cancelled at once; the failure is written when the launcher ends.
    launcher->failure = "xdg-open failed with exit status 2";
    launcher->hold = true;
    EXPECT_FALSE(guard.on_navigation(*parse_url("https://other.example/")));
    EXPECT_EQ(errors.str(), "");
    launcher->finish();
    // The line names the plugin, the address and the launcher's text, and ends with a newline.
    EXPECT_EQ(errors.str(),
              "external-nav: failed to open https://other.example/: xdg-open failed with exit status 2\n");
}

}  // namespace
}  // namespace quillmere
