// Command-line settings of the service, each with an environment fallback.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillmere::service {

struct Config {
    std::string listen_host = "127.0.0.1";
    int listen_port = 8787;
    std::string data_dir;
    std::string site_dir;  // empty: the site is not served
    bool seed_demo = false;
    std::vector<std::string> admin_phones;  // as given; compared after normalisation
    std::string otp_outbox;                 // empty: codes are delivered nowhere
    bool email_otp = false;
    int otp_cooldown_seconds = 60;  // wait between two codes for one identifier
    int otp_hourly_cap = 5;         // codes per identifier per hour; an address may ask for four times as many
    std::vector<std::string> allow_origins{"quillmere://localhost"};
    std::map<std::string, std::string> min_client_versions;  // platform -> lowest accepted version
    bool sandbox_payments = false;      // the test payment page that settles charges without a gateway
    int access_token_seconds = 30 * 60;  // shortened only by tests and benchmarks that outlive a token
};

struct ConfigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/** Reads an environment variable; nullopt when unset. Replaceable in tests. */
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

std::optional<std::string> process_environment(const std::string& name);

/**
 * Parses the arguments (without the program name). Flags win over the environment.
 * Returns nullopt when help was asked for; throws ConfigError on bad input.
 */
std::optional<Config> parse_config(const std::vector<std::string>& args,
                                   const EnvironmentLookup& environment = process_environment);

std::string usage_text();

}  // namespace quillmere::service
