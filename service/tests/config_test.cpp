#include <gtest/gtest.h>

#include <map>

#include "config.hpp"

namespace quillmere::service {
namespace {

EnvironmentLookup fake_environment(std::map<std::string, std::string> values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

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

TEST(Config, RejectsBadInputWithAMessage) {
    const auto no_environment = fake_environment({});
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"--data-dir"},
             {"--data-dir", "d", "--bogus", "x"},
             {"--data-dir", "d", "--listen", "8787"},
             {"--data-dir", "d", "--listen", "host:99999"},
             {"--data-dir", "d", "--listen", "host:12ab"},
         }) {
        EXPECT_THROW(parse_config(args, no_environment), ConfigError) << ::testing::PrintToString(args);
    }
    EXPECT_FALSE(parse_config({"--help"}, no_environment));
}

}  // namespace
}  // namespace quillmere::service
