// The real launcher against a recording stand-in first on PATH: one argument,
// no shell, no input or output, and an answer that comes from the event loop
// once the program has ended.
#include <gtest/gtest.h>

#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "gtk/system_launcher.hpp"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

class SystemLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("quillmere-launcher-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        record_ = folder_ / "opened.txt";
        // PATH is copied into a string before it is changed so TearDown can put it back; an unset
        // PATH is kept as an empty string.
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (folder_.string() + ":" + old_path_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", old_path_.c_str(), 1);
        fs::remove_all(folder_);
    }

    /** A stand-in that records its arguments, checks it got no input, waits for `release` if asked, then exits. */
    void write_launcher(const std::string& name, int exit_status) {
        const auto path = folder_ / name;
        // The script appends "<argument count>|" and then "<argument>|" for each argument, writes
        // noise to both outputs, adds "got-input" only if a line can be read from its input, loops
        // while the "hold" file exists, and then exits with the given status.
        std::ofstream(path) << "#!/bin/sh\n"
                               "printf '%s|' \"$#\" \"$@\" >> '" << record_.string() << "'\n"
                               "echo noise; echo noise >&2; read line && echo got-input >> '" << record_.string() << "'\n"
                               "while [ -e '" << (folder_ / "hold").string() << "' ]; do sleep 0.05; done\n"
                               "exit " << exit_status << "\n";
        // Without the execute bit the launcher could not start the script.
        fs::permissions(path, fs::perms::owner_all);
    }
    std::string recorded() const {
        std::ifstream in(record_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    /** Launches and runs the event loop until the launcher has reported. */
    LaunchResult launch_and_wait(SystemLauncher launcher, const std::string& address) {
        // The callback may run only later from the event loop, so the report lands in this local
        // and the loop is spun until it is set; after a timeout the result is an error reading "no
        // report".
        std::optional<LaunchResult> reported;
        launcher.launch(address, [&](LaunchResult result) { reported = std::move(result); });
        EXPECT_TRUE(spin_until([&] { return reported.has_value(); }));
        return reported.value_or(unexpected(std::string("no report")));
    }

    // Each turn dispatches at most one pending main-context event without blocking and sleeps 5 ms
    // when nothing was ready; it gives up after 20 seconds.
    static bool spin_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    fs::path folder_, record_;
    std::string old_path_;
};

TEST_F(SystemLauncherTest, RunsTheLauncherWithOneArgumentAndNoShell) {
    write_launcher("xdg-open", 0);
    // The space, semicolon, command substitution, quotes, backtick, pipe and ampersand would each
    // be split or run if the text went through a shell.
    const std::string tricky = "https://x.example/a b;$(touch pwned)'\"`|&";
    EXPECT_TRUE(launch_and_wait(SystemLauncher(), tricky));
    // Exactly "1|" and the unchanged text means one argument, and the missing "got-input" means
    // the program was given no input.
    EXPECT_EQ(recorded(), "1|" + tricky + "|");
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(SystemLauncherTest, FailureTextNamesTheLauncherAndItsStatus) {
    write_launcher("xdg-open", 3);
    auto failed = launch_and_wait(SystemLauncher(), "https://x.example");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "xdg-open failed with exit status 3");

    // A launcher that is not on PATH cannot start; the system error after the prefix varies, so
    // only the prefix is compared.
    auto missing = launch_and_wait(SystemLauncher("quillmere-no-such-launcher"), "https://x.example");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("failed to run quillmere-no-such-launcher: ")) << missing.error();
}

TEST_F(SystemLauncherTest, ReturnsAtOnceAndReportsFromTheEventLoopWhenTheLauncherEnds) {
    write_launcher("xdg-open", 0);
    std::ofstream(folder_ / "hold") << "";
    std::optional<LaunchResult> reported;
    SystemLauncher().launch("https://x.example", [&](LaunchResult result) { reported = std::move(result); });
    ASSERT_TRUE(spin_until([&] { return !recorded().empty(); })) << "the launcher never started";
    // The program has started but not ended, so an early report would mean launch did not wait for
    // the exit.
    EXPECT_FALSE(reported) << "reported while the launcher still runs";

    // Removing the hold file lets the script exit with status 0; the report must then arrive
    // through the event loop.
    fs::remove(folder_ / "hold");
    ASSERT_TRUE(spin_until([&] { return reported.has_value(); }));
    EXPECT_TRUE(*reported);
}

}  // namespace
}  // namespace quillmere
