#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/fake_launcher.hpp"
#include "core/open_url.hpp"

namespace quillmere {
namespace {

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
        auto result = open_url_with_shell(c.url, launcher);
        if (c.opened) {
            EXPECT_TRUE(result) << c.url;
            EXPECT_EQ(launcher.opened, std::vector<std::string>{*c.opened}) << c.url;
        } else {
            ASSERT_FALSE(result) << c.url;
            EXPECT_EQ(result.error(), c.error);
            EXPECT_TRUE(launcher.opened.empty()) << c.url;
        }
    }
}

TEST(OpenUrl, PassesTheLauncherFailureTextOn) {
    testing::FakeLauncher launcher;
    launcher.failure = "xdg-open failed with exit status 4";
    auto result = open_url_with_shell("https://x.example", launcher);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "xdg-open failed with exit status 4");
}

/** A stand-in launcher script in a fresh folder, first on PATH for the test's duration. */
class SystemLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("quillmere-launcher-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        record_ = folder_ / "opened.txt";
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (folder_.string() + ":" + old_path_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", old_path_.c_str(), 1);
        std::filesystem::remove_all(folder_);
    }
    void write_launcher(const std::string& name, int exit_status) {
        const auto path = folder_ / name;
        std::ofstream(path) << "#!/bin/sh\n"
                               "printf '%s|' \"$#\" \"$@\" >> '" << record_.string() << "'\n"
                               // Any output must go nowhere, and standard input must be empty.
                               "echo noise; echo noise >&2; read line && echo got-input >> '" << record_.string() << "'\n"
                               "exit " << exit_status << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::string recorded() {
        std::ifstream in(record_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder_, record_;
    std::string old_path_;
};

TEST_F(SystemLauncherTest, RunsTheLauncherWithOneArgumentAndNoShell) {
    write_launcher("xdg-open", 0);
    SystemLauncher launcher;
    const std::string tricky = "https://x.example/a b;$(touch pwned)'\"`|&";
    EXPECT_TRUE(launcher.launch(tricky));
    EXPECT_EQ(recorded(), "1|" + tricky + "|");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(SystemLauncherTest, FailureTextNamesTheLauncherAndItsStatus) {
    write_launcher("xdg-open", 3);
    auto failed = SystemLauncher().launch("https://x.example");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "xdg-open failed with exit status 3");

    auto missing = SystemLauncher("quillmere-no-such-launcher").launch("https://x.example");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "failed to run quillmere-no-such-launcher: No such file or directory");
}

}  // namespace
}  // namespace quillmere
