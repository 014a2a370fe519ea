/*
 * Tests the bridge that answers page calls. A call is answered only when it comes from the
 * application's own origin and carries this run's key. After that, only commands granted to the
 * window reach a handler, arguments are checked before the handler runs, and every call settles
 * exactly once. A probe command left out of the capability proves that refusals happen before any
 * handler.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>

#include "core/app_identity.hpp"
#include "core/commands.hpp"
#include "core/external_nav.hpp"
#include "core/fake_launcher.hpp"
#include "core/fake_save_dialog.hpp"
#include "core/shell_plugin.hpp"
#include "core/sms_otp.hpp"

namespace quillmere {
namespace {

using nlohmann::json;

/** The application as start-up assembles it, with a recording launcher and save dialog and a probe command outside the capability. */
class BridgeTest : public ::testing::Test {
protected:
    // Plugins register as shell, sms-otp, external-nav, an order PluginsKeepTheirRegistrationOrder
    // relies on. The settings name the entry URL as the own origin, "k3y" as the key and "main" as
    // the window label.
    void SetUp() override {
        app_ = AppBuilder()
                   .plugin(shell_plugin(launcher_, "/* links */"))
                   .plugin(sms_otp_plugin())
                   .plugin(external_nav_plugin(launcher_, "shop.example", errors_))
                   .invoke_handler({open_url_command(launcher_), save_text_file_command(save_dialog_),
                                    {"probe", {}, [this](const json&, Settle settle) {
                                         probe_ran_ = true;
                                         settle(json(nullptr));
                                     }}})
                   .build(Bridge::Settings{*parse_url(asset_entry_url), "k3y", main_window_capability(), "main"});
    }

    /** Sends a call; the reply, once it came. */
    std::shared_ptr<std::optional<CallReply>> send(const std::string& command, json args = json::object(),
                                                   std::string page = "quillmere://localhost/", json key = "k3y") {
        json message{{"cmd", command}, {"args", std::move(args)}};
        // A null key leaves the field out entirely, so tests can send a message with no key at
        // all.
        if (!key.is_null()) message["key"] = key;
        auto reply = std::make_shared<std::optional<CallReply>>();
        // The callback flags a second answer, so every test that goes through send also checks
        // that a call settles at most once.
        app_->bridge().dispatch(page, message.dump(), [reply](CallReply answer) {
            EXPECT_FALSE(*reply) << "answered twice";
            *reply = std::move(answer);
        });
        return reply;
    }

    /** A call that must be answered at once. */
    CallReply call(const std::string& command, json args = json::object(), std::string page = "quillmere://localhost/",
                   json key = "k3y") {
        auto reply = send(command, std::move(args), std::move(page), std::move(key));
        // Records the failure but still returns an error reply, so the test can go on checking.
        if (!*reply) ADD_FAILURE() << command << " was not answered at once";
        return reply->value_or(unexpected(CallError{CallErrorKind::failed, "no answer"}));
    }

    std::shared_ptr<testing::FakeLauncher> launcher_ = std::make_shared<testing::FakeLauncher>();
    std::shared_ptr<testing::FakeSaveDialog> save_dialog_ = std::make_shared<testing::FakeSaveDialog>();
    std::ostringstream errors_;
    std::unique_ptr<Application> app_;
    bool probe_ran_ = false;
};

// An empty `message` checks only the error kind, leaving its text free.
void expect_error(const CallReply& reply, CallErrorKind kind, const std::string& message) {
    ASSERT_FALSE(reply) << *reply;
    EXPECT_EQ(reply.error().kind, kind) << reply.error().message;
    if (!message.empty()) {
        EXPECT_EQ(reply.error().message, message);
    }
}

// The host is compared without case, and the path and query do not matter. Every other case is
// refused with the same text for both commands: another scheme, host or port, an empty page, a
// missing key, or any key not exactly equal, including a number or a longer string. Nothing
// reaches the launcher or the dialog.
TEST_F(BridgeTest, AnswersOnlyTheTopFrameScriptOfThisRunOnTheOwnOrigin) {
    EXPECT_TRUE(call("plugin:app|version", {}, "quillmere://localhost/"));
    EXPECT_TRUE(call("plugin:app|version", {}, "quillmere://localhost/reader/12?page=3"));
    EXPECT_TRUE(call("plugin:app|version", {}, "quillmere://LOCALHOST/index.html"));

    struct Case {
        std::string page;
        json key;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"quillmere://localhost/", nullptr},
             {"quillmere://localhost/", "wrong"},
             {"quillmere://localhost/", "k3y0"},
             {"quillmere://localhost/", ""},
             {"quillmere://localhost/", 7},
             {"https://shop.example/", "k3y"},
             {"http://localhost/", "k3y"},
             {"quillmere://localhost.evil/", "k3y"},
             {"quillmere://localhost:1/", "k3y"},
             {"about:blank", "k3y"},
             {"", "k3y"},
         }) {
        expect_error(call("open_url", {{"url", "https://x.example"}}, c.page, c.key), CallErrorKind::refused_sender,
                     "command calls are only answered for the application's own pages");
        expect_error(call("save_text_file", {{"suggested_name", "a.md"}, {"text", "t"}}, c.page, c.key),
                     CallErrorKind::refused_sender, "command calls are only answered for the application's own pages");
    }
    EXPECT_TRUE(launcher_->opened.empty());
    EXPECT_TRUE(save_dialog_->requests.empty());
}

// Command names match exactly and with case. Commands of plugins that are not registered are
// refused as not allowed, not reported as not found.
TEST_F(BridgeTest, RefusesCommandsOutsideTheCapabilityBeforeAnyHandler) {
    expect_error(call("probe"), CallErrorKind::not_allowed, "command probe is not allowed in window main");
    expect_error(call("plugin:fs|read_file", {{"path", "/etc/passwd"}}), CallErrorKind::not_allowed, "");
    expect_error(call("plugin:shell|execute", {{"program", "sh"}}), CallErrorKind::not_allowed, "");
    expect_error(call("OPEN_URL", {{"url", "https://x.example"}}), CallErrorKind::not_allowed, "");
    EXPECT_FALSE(probe_ran_);
    EXPECT_TRUE(launcher_->opened.empty());
}

// The args carry both url and path so that open_url and shell open pass their argument checks. The
// only demand is that no granted command lacks a handler.
TEST_F(BridgeTest, EveryGrantedCommandHasAHandler) {
    for (const std::string& command : main_window_capability().commands) {
        auto reply = send(command, {{"url", "https://x.example"}, {"path", "https://x.example"}});
        ASSERT_TRUE(*reply) << command << " was not answered";
        if (!**reply) {
            EXPECT_NE((*reply)->error().kind, CallErrorKind::not_found) << command;
        }
    }
}

TEST_F(BridgeTest, ArgumentErrorsStopTheCallBeforeTheCommandRuns) {
    // A missing key, a null, number or array value, a key with the wrong case, and a string or
    // array in place of the object all fail as invalid arguments.
    for (const json& args : {json::object(), json{{"url", nullptr}}, json{{"url", 5}}, json{{"url", json::array()}},
                             json{{"URL", "https://x.example"}}, json("https://x.example"), json::array()}) {
        expect_error(call("open_url", args), CallErrorKind::invalid_arguments, "");
    }
    expect_error(call("open_url", json::object()), CallErrorKind::invalid_arguments,
                 "invalid args for command open_url: missing required key url");
    expect_error(call("open_url", {{"url", 5}}), CallErrorKind::invalid_arguments,
                 "invalid args for command open_url: url must be a string");
    EXPECT_TRUE(launcher_->opened.empty());

    // Any message that is not a JSON object with a string cmd is malformed, and it is still
    // answered once.
    for (const std::string_view message : {"", "not json", "[]", R"({"args":{}})", R"({"cmd":3,"key":"k3y"})"}) {
        std::optional<CallReply> reply;
        app_->bridge().dispatch("quillmere://localhost/", message, [&](CallReply answer) { reply = std::move(answer); });
        ASSERT_TRUE(reply) << message;
        expect_error(*reply, CallErrorKind::malformed, "");
    }
}

TEST_F(BridgeTest, OpenUrlResolvesWithNullOrRejectsWithItsText) {
    // The URL is trimmed before launching and unknown extra keys are ignored. The result is the
    // JSON text "null".
    auto opened = call("open_url", {{"url", "  https://publisher.example/a  "}, {"extra", 1}});
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, "null");
    EXPECT_EQ(launcher_->opened, std::vector<std::string>{"https://publisher.example/a"});

    expect_error(call("open_url", {{"url", "  "}}), CallErrorKind::failed, "empty url");
    expect_error(call("open_url", {{"url", "file:///etc/passwd"}}), CallErrorKind::failed,
                 "unsupported url scheme: file:///etc/passwd");
    // The launcher's failure text is passed through unchanged as the rejection message.
    launcher_->failure = "xdg-open failed with exit status 1";
    expect_error(call("open_url", {{"url", "https://x.example"}}), CallErrorKind::failed,
                 "xdg-open failed with exit status 1");
}

TEST_F(BridgeTest, OpenUrlAnswersWhenTheLauncherEndsAndOtherCallsGoOnMeanwhile) {
    // With hold set, launches stay running until finish. Each finish ends one of them, the
    // earliest first, as the first and second replies show.
    launcher_->hold = true;
    auto first = send("open_url", {{"url", "https://publisher.example/a"}});
    auto second = send("plugin:shell|open", {{"path", "https://publisher.example/b"}});
    EXPECT_FALSE(*first);
    EXPECT_FALSE(*second);
    EXPECT_EQ(launcher_->running(), 2u);
    // A third call is answered while both launches wait, so a pending command holds up no other
    // call.
    EXPECT_EQ(*call("plugin:app|version"), "\"" QUILLMERE_VERSION "\"");

    launcher_->finish();
    ASSERT_TRUE(*first);
    EXPECT_EQ((*first)->value(), "null");
    EXPECT_FALSE(*second);
    // A failure set before the second finish applies only to the launch that finish ends.
    launcher_->failure = "xdg-open was ended by signal 9";
    launcher_->finish();
    ASSERT_TRUE(*second);
    expect_error(**second, CallErrorKind::failed, "xdg-open was ended by signal 9");
}

TEST_F(BridgeTest, ShellOpenAppliesItsOwnPatternAndNeverRunsAChosenProgram) {
    ASSERT_TRUE(call("plugin:shell|open", {{"path", "https://publisher.example/x"}}));
    EXPECT_EQ(launcher_->opened, std::vector<std::string>{"https://publisher.example/x"});
    expect_error(call("plugin:shell|open", {{"path", "https://"}}), CallErrorKind::failed,
                 "path not allowed by the shell's open scope: https://");
    expect_error(call("plugin:shell|open", {{"path", "file:///etc/passwd"}}), CallErrorKind::failed, "");
    expect_error(call("plugin:shell|open", {{"path", "https://x.example"}, {"with", "sh"}}), CallErrorKind::failed,
                 "opening with a chosen program is not supported");
    expect_error(call("plugin:shell|open", {{"url", "https://x.example"}}), CallErrorKind::invalid_arguments, "");
    EXPECT_EQ(launcher_->opened.size(), 1u);
}

TEST(ShellOpenPattern, MatchesWordCharacterThenAnyCharacterAfterTheScheme) {
    struct Case {
        std::string path;
        bool allowed;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"https://ab", true},
             {"http://a/", true},
             {"https://a", false},
             {"https://", false},
             {"https://-x.example", false},
             {"https://a\nb", false},
             {"HTTPS://ab", false},
             {"ftp://ab", false},
             {"mailto:a@b.example", true},
             {"mailto:a", false},
             {"tel:12", true},
             {"tel:+98", false},
             {"javascript:alert(1)", false},
             {"https://a" + std::string(2'000'000, 'x'), true},
         }) {
        // Only the first 40 characters are printed, so the long case does not flood the failure
        // output.
        EXPECT_EQ(shell_open_allows(c.path), c.allowed) << c.path.substr(0, 40);
    }
}

// On the desktop, listen always fails with the Android-only message whatever its args, and cancel
// answers null even with null args. Initialising the plugin again must keep the existing SmsOtp
// state, which points back to the application.
TEST_F(BridgeTest, SmsOtpGivesTheDesktopAnswersAndKeepsItsFirstState) {
    expect_error(call("plugin:sms-otp|listen", {{"anything", 1}}), CallErrorKind::failed,
                 "SMS OTP autofill is only available on Android");
    EXPECT_EQ(*call("plugin:sms-otp|cancel"), "null");
    EXPECT_EQ(*call("plugin:sms-otp|cancel", nullptr), "null");

    SmsOtp* first = app_->state().get<SmsOtp>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->app(), app_.get());
    sms_otp_plugin().initialise(*app_);
    EXPECT_EQ(app_->state().get<SmsOtp>(), first);
}

TEST_F(BridgeTest, AnswersTheApplicationQueries) {
    // Results are JSON text, so a string result includes its quotes; the version macro is pasted
    // between two quote literals.
    EXPECT_EQ(*call("plugin:app|version"), "\"" QUILLMERE_VERSION "\"");
    EXPECT_EQ(*call("plugin:app|name", nullptr), "\"Quillmere\"");
    EXPECT_EQ(*call("plugin:app|identifier"), "\"com.quillmere.app\"");
}

// A bare Bridge with four granted commands covers each way a handler can misbehave. A throw
// becomes a failure with the exception text, and a dropped settle is reported as ended without an
// answer. A second settle is ignored, and a granted command with no handler is not found.
TEST(BridgeSettling, EveryCallSettlesOnceWhateverItsCommandDoes) {
    Bridge bridge(Bridge::Settings{*parse_url(asset_entry_url), "k3y",
                                   Capability{"main", {"throws", "drops", "twice", "granted-only"}}, "main"});
    bridge.add({"throws", {}, [](const json&, Settle) { throw std::runtime_error("no window"); }});
    bridge.add({"drops", {}, [](const json&, Settle) {}});
    bridge.add({"twice", {}, [](const json&, Settle settle) {
                    settle(json("first"));
                    settle(json("second"));
                }});

    struct Case {
        std::string command;
        std::string answer;  // the result's JSON, or the rejection text
    };
    for (const Case& c : std::initializer_list<Case>{
             {"throws", "command throws failed: no window"},
             {"drops", "command drops ended without an answer"},
             {"twice", "\"first\""},
             {"granted-only", "command granted-only not found"},
         }) {
        std::vector<std::string> answers;
        bridge.dispatch("quillmere://localhost/", json{{"cmd", c.command}, {"key", "k3y"}}.dump(),
                        [&](CallReply reply) { answers.push_back(reply ? *reply : reply.error().message); });
        EXPECT_EQ(answers, std::vector<std::string>{c.answer}) << c.command;
    }
}

TEST_F(BridgeTest, PluginsKeepTheirRegistrationOrder) {
    std::vector<std::string> names;
    for (const Plugin& plugin : app_->plugins()) names.push_back(plugin.name);
    EXPECT_EQ(names, (std::vector<std::string>{"shell", "sms-otp", "external-nav"}));
    EXPECT_EQ(app_->page_scripts(), std::vector<std::string>{"/* links */"});
    EXPECT_FALSE(app_->allow_navigation(*parse_url("https://publisher.example/")));
    EXPECT_TRUE(app_->allow_navigation(*parse_url("https://shop.example/")));
}

// Each key is 32 characters long, and two calls give different keys.
TEST(BridgeKey, IsFreshEachRun) {
    const std::string first = make_bridge_key(), second = make_bridge_key();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_NE(first, second);
}

}  // namespace
}  // namespace quillmere
