/*
 * Tests parse_config, which builds the service configuration from an argument list and an injected
 * environment lookup. Command-line flags take precedence over environment variables, which take
 * precedence over built-in defaults. Malformed input throws ConfigError, while --help returns an
 * empty result instead of a configuration. Every test passes its environment through
 * fake_environment, so nothing depends on the real process environment.
 */
#include <gtest/gtest.h>

#include <map>

#include "config.hpp"

namespace quillmere::service {
namespace {

// The map is captured by value, so the lookup outlives the argument. A name missing from the map
// reads as unset (nullopt), not as an empty string.
EnvironmentLookup fake_environment(std::map<std::string, std::string> values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

// The flag's /tmp/a beats the environment's /env. The site dir has no flag, so the environment's
// /site applies. --listen works in both the "--flag value" and the "--flag=value" form and splits
// at the colon into host and port.
TEST(Config, FlagsOverrideTheEnvironmentWhichOverridesDefaults) {
    auto config = parse_config({"--data-dir", "/tmp/a", "--listen=0.0.0.0:9000"},
                               fake_environment({{"QUILLMERE_DATA_DIR", "/env"}, {"QUILLMERE_SITE_DIR", "/site"}}));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->data_dir, "/tmp/a");
    EXPECT_EQ(config->site_dir, "/site");
    EXPECT_EQ(config->listen_host, "0.0.0.0");
    EXPECT_EQ(config->listen_port, 9000);

    auto defaults = parse_config({}, fake_environment({{"QUILLMERE_DATA_DIR", "/env"}}));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->listen_host, "127.0.0.1");
    EXPECT_EQ(defaults->listen_port, 8787);
}

TEST(Config, ReadsSwitchesRepeatableFlagsAndVersionsPerPlatform) {
    // A --min-client-version with no "platform=" prefix sets windows, android and linux. The later
    // "web=0.1.0" sets only web.
    auto config = parse_config({"--data-dir", "d", "--seed-demo", "--email-otp", "--admin-phone", "09120000001", "--admin-phone=09120000002",
                                "--min-client-version", "0.3.0", "--min-client-version", "web=0.1.0", "--otp-outbox", "/tmp/o.txt",
                                "--sandbox-payments", "--access-token-lifetime", "5"},
                               fake_environment({{"QUILLMERE_ADMIN_PHONES", "09129999999"}}));
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->seed_demo);
    EXPECT_TRUE(config->email_otp);
    // Repeated --admin-phone flags add up. Once any flag is given, the environment's 09129999999
    // is dropped.
    EXPECT_EQ(config->admin_phones, (std::vector<std::string>{"09120000001", "09120000002"})) << "flags replace the environment's list";
    EXPECT_EQ(config->min_client_versions.at("windows"), "0.3.0");
    EXPECT_EQ(config->min_client_versions.at("android"), "0.3.0");
    EXPECT_EQ(config->min_client_versions.at("linux"), "0.3.0");
    EXPECT_EQ(config->min_client_versions.at("web"), "0.1.0");
    // No --allow-origin is passed, so this is the default list.
    EXPECT_EQ(config->allow_origins, (std::vector<std::string>{"quillmere://localhost"}));
    EXPECT_EQ(config->otp_outbox, "/tmp/o.txt");
    EXPECT_TRUE(config->sandbox_payments);
    EXPECT_EQ(config->access_token_seconds, 5);

    // The environment's admin list splits on commas, giving two entries.
    auto from_environment = parse_config({}, fake_environment({{"QUILLMERE_DATA_DIR", "/d"}, {"QUILLMERE_SEED_DEMO", "1"},
                                                               {"QUILLMERE_ADMIN_PHONES", "0912000000a,09120000003"}}));
    ASSERT_TRUE(from_environment);
    EXPECT_TRUE(from_environment->seed_demo);
    EXPECT_FALSE(from_environment->sandbox_payments) << "the payment page is off unless asked for";
    EXPECT_EQ(from_environment->admin_phones.size(), 2u);
    EXPECT_NE(usage_text().find("--min-client-version"), std::string::npos);
}

TEST(Config, RejectsBadInputWithAMessage) {
    const auto no_environment = fake_environment({});
    // Each list must throw: no data dir, a flag without a value, an unknown flag, a listen address
    // without a port, a port over 65535 or not numeric, a two-part version, an unknown platform,
    // an origin without a scheme, a negative cooldown, an empty phone, and a token lifetime that
    // is zero or has a suffix.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"--data-dir"},
             {"--data-dir", "d", "--bogus", "x"},
             {"--data-dir", "d", "--listen", "8787"},
             {"--data-dir", "d", "--listen", "host:99999"},
             {"--data-dir", "d", "--listen", "host:12ab"},
             {"--data-dir", "d", "--min-client-version", "1.2"},
             {"--data-dir", "d", "--min-client-version", "ios=1.2.3"},
             {"--data-dir", "d", "--allow-origin", "localhost"},
             {"--data-dir", "d", "--otp-cooldown", "-5"},
             {"--data-dir", "d", "--admin-phone", ""},
             {"--data-dir", "d", "--access-token-lifetime", "0"},
             {"--data-dir", "d", "--access-token-lifetime", "30m"},
         }) {
        EXPECT_THROW(parse_config(args, no_environment), ConfigError) << ::testing::PrintToString(args);
    }
    // --help is not an error: it yields an empty result instead of a config.
    EXPECT_FALSE(parse_config({"--help"}, no_environment));
}

}  // namespace
}  // namespace quillmere::service
