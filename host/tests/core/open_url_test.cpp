/*
 * Checks open_url_with_shell against FakeLauncher: a table of addresses pins down how input is
 * trimmed, which prefixes are handed to the launcher and the exact refusal text, and a held
 * launcher shows that the result comes only when the launch ends, carrying the launcher's failure
 * text unchanged.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/fake_launcher.hpp"
#include "core/open_url.hpp"

namespace quillmere {
namespace {

/** What open_url_with_shell reported, when it reported at once. */
std::optional<LaunchResult> open_now(std::string_view url, Launcher& launcher) {
    // Stays nullopt unless the callback runs before open_url_with_shell returns; a FakeLauncher
    // without `hold` calls back inside launch, so every table case reports at once.
    std::optional<LaunchResult> reported;
    open_url_with_shell(url, launcher, [&](LaunchResult result) { reported = std::move(result); });
    return reported;
}

TEST(OpenUrl, TrimsChecksThePrefixCaseSensitivelyAndHandsOverUnchanged) {
    struct Case {
        std::string url;
        std::optional<std::string> opened;  // nullopt: refused with `error`
        std::string error;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"  https://shop.example/books?q=a b  ", "https://shop.example/books?q=a b", ""},
             {"\t\nhttp://x.example\r\n", "http://x.example", ""},
             {"\u00a0\u3000https://x.example\u2003", "https://x.example", ""},
             {"mailto:someone@example.com", "mailto:someone@example.com", ""},
             {"tel:", "tel:", ""},
             {"http://", "http://", ""},
             {"", std::nullopt, "empty url"},
             {" \t\u00a0 ", std::nullopt, "empty url"},
             {" HTTPS://SHOP.EXAMPLE ", std::nullopt, "unsupported url scheme: HTTPS://SHOP.EXAMPLE"},
             {"file:///etc/passwd", std::nullopt, "unsupported url scheme: file:///etc/passwd"},
             {"ftp://files.example/a", std::nullopt, "unsupported url scheme: ftp://files.example/a"},
             {"javascript:alert(1)", std::nullopt, "unsupported url scheme: javascript:alert(1)"},
             {"http", std::nullopt, "unsupported url scheme: http"},
             {"te", std::nullopt, "unsupported url scheme: te"},
             {" -x https://a", std::nullopt, "unsupported url scheme: -x https://a"},
         }) {
        testing::FakeLauncher launcher;
        // Dereferenced unchecked because an unheld fake reports synchronously, and a refused
        // address is expected to report at once too.
        auto result = *open_now(c.url, launcher);
        // Trimming covers Unicode spaces such as U+00A0 and U+3000, yet everything in between,
        // inner spaces included, must reach the launcher byte for byte.
        if (c.opened) {
            EXPECT_TRUE(result) << c.url;
            EXPECT_EQ(launcher.opened, std::vector<std::string>{*c.opened}) << c.url;
        } else {
            // ASSERT so error() is never read from a success; a refusal must also leave `opened`
            // empty, so the check comes before any launch.
            ASSERT_FALSE(result) << c.url;
            EXPECT_EQ(result.error(), c.error);
            EXPECT_TRUE(launcher.opened.empty()) << c.url;
        }
    }
}

TEST(OpenUrl, ReportsWhenTheLauncherEndsAndPassesItsFailureTextOn) {
    testing::FakeLauncher launcher;
    launcher.hold = true;
    // The failure text is only produced by outcome() when finish() runs, not at launch time.
    launcher.failure = "xdg-open failed with exit status 4";
    std::optional<LaunchResult> reported;
    open_url_with_shell("https://x.example", launcher, [&](LaunchResult result) { reported = std::move(result); });
    // With `hold` set, launch merely queues the callback, so nothing may be reported yet.
    EXPECT_FALSE(reported) << "reported before the launcher ended";
    launcher.finish();
    ASSERT_TRUE(reported);
    ASSERT_FALSE(*reported);
    EXPECT_EQ(reported->error(), "xdg-open failed with exit status 4");
}

}  // namespace
}  // namespace quillmere
