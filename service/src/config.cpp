/*
 * Builds a Config from environment variables and command-line arguments, both driven by one flag
 * table that also supplies the help text. parse_config applies every set environment variable in
 * table order first, then the arguments in order, so the arguments win; apply checks and stores
 * each value and throws ConfigError on bad input. Repeatable flags add to lists: in the
 * environment they are comma-separated, and their first use on the command line discards what the
 * environment gave. The allowed origins start from a default that the first explicitly given
 * origin replaces, and "--help" returns nullopt instead of a Config.
 */
#include "config.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "domain/platforms.hpp"

namespace quillmere::service {

namespace {

// A flag with takes_value false needs no value on the command line and is then set to "1"; a
// repeatable flag adds one list item per use.
struct Flag {
    std::string name;         // "--listen"
    std::string environment;  // "QUILLMERE_LISTEN"; repeatable flags take a comma-separated list there
    std::string help;
    bool takes_value = true;
    bool repeatable = false;
};

// Accepts exactly three non-empty, all-digit parts split by dots: "1.20.3" passes, while "1.2"
// (two parts), "1..2" (an empty part) and "1.2.3." (a trailing empty part) fail; an empty string
// fails at once.
bool is_version(const std::string& text) {
    int parts = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('.', start);
        if (end == std::string::npos) end = text.size();
        // find_first_not_of gives the first non-digit from start, or npos when there is none,
        // which is never below end; a non-digit before end spoils the part.
        if (end == start || text.find_first_not_of("0123456789", start) < end) return false;
        ++parts;
        start = end + 1;
    }
    return parts == 3;
}

// Only these four lowercase spellings are true; anything else, such as "0", "no" or "TRUE",
// quietly means false.
bool is_true(const std::string& value) { return value == "1" || value == "true" || value == "yes" || value == "on"; }

// Splits on commas and drops empty items without trimming: "a,,b," gives {"a", "b"}, " a" keeps
// its space, and an empty text gives no items.
std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// Built once on first use; its order is the order environment variables are applied and flags are
// listed in the help. Entries ending in false take no value, and the three ending in true, true
// are repeatable.
const std::vector<Flag>& flags() {
    static const std::vector<Flag> list{
        {"--listen", "QUILLMERE_LISTEN", "HOST:PORT to listen on (default 127.0.0.1:8787)"},
        {"--data-dir", "QUILLMERE_DATA_DIR", "folder for the database and files (required; created if missing)"},
        {"--site-dir", "QUILLMERE_SITE_DIR", "built web site to serve (optional)"},
        {"--seed-demo", "QUILLMERE_SEED_DEMO", "fill an empty data folder with a demo catalogue", false},
        {"--admin-phone", "QUILLMERE_ADMIN_PHONES", "phone number that becomes an administrator at sign-in (repeatable)", true, true},
        {"--otp-outbox", "QUILLMERE_OTP_OUTBOX", "file that receives one line per one-time code: identifier, space, code"},
        {"--otp-cooldown", "QUILLMERE_OTP_COOLDOWN", "seconds between two codes for one number or address (default 60)"},
        {"--otp-hourly-cap", "QUILLMERE_OTP_HOURLY_CAP", "codes per number or address per hour; per client address four times as many (default 5)"},
        {"--email-otp", "QUILLMERE_EMAIL_OTP", "allow one-time codes by e-mail (email_otp_enabled)", false},
        {"--allow-origin", "QUILLMERE_ALLOW_ORIGIN", "origin allowed to call the API across origins (repeatable; default quillmere://localhost)", true, true},
        {"--min-client-version", "QUILLMERE_MIN_CLIENT_VERSION", "PLATFORM=X.Y.Z or X.Y.Z for android, windows, macos and linux; older clients must update (repeatable)", true, true},
        {"--sandbox-payments", "QUILLMERE_SANDBOX_PAYMENTS", "serve the test payment page that settles charges without a gateway (never in production)", false},
        {"--access-token-lifetime", "QUILLMERE_ACCESS_TOKEN_LIFETIME", "seconds an access token stays valid (default 1800; for tests)"},
    };
    return list;
}

// Each flag in the table has its own branch here; a flag that takes a number rejects the whole
// value unless it parses completely and lies in range.
void apply(Config& config, const std::string& name, const std::string& value) {
    if (name == "--listen") {
        // The last colon splits host from port, so a host may itself hold colons; colon 0 rejects
        // an empty host such as ":8080".
        const auto colon = value.rfind(':');
        if (colon == std::string::npos || colon == 0) throw ConfigError("--listen wants HOST:PORT, got '" + value + "'");
        int port = 0;
        const char* first = value.data() + colon + 1;
        const char* last = value.data() + value.size();
        auto [end, error] = std::from_chars(first, last, port);
        // end != last rejects trailing text such as "8080x"; an empty port fails in from_chars,
        // and port 0 is accepted.
        if (error != std::errc() || end != last || port < 0 || port > 65535)
            throw ConfigError("--listen has an invalid port in '" + value + "'");
        config.listen_host = value.substr(0, colon);
        config.listen_port = port;
    } else if (name == "--data-dir") {
        config.data_dir = value;
    } else if (name == "--site-dir") {
        config.site_dir = value;
    } else if (name == "--seed-demo") {
        // A value-less flag given on the command line arrives as "1", while QUILLMERE_SEED_DEMO=0
        // or "--seed-demo=no" sets it false.
        config.seed_demo = is_true(value);
    } else if (name == "--email-otp") {
        config.email_otp = is_true(value);
    } else if (name == "--sandbox-payments") {
        config.sandbox_payments = is_true(value);
    } else if (name == "--access-token-lifetime") {
        int seconds = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        if (error != std::errc() || end != value.data() + value.size() || seconds < 1 || seconds > 86400)
            throw ConfigError("--access-token-lifetime wants seconds between 1 and 86400, got '" + value + "'");
        config.access_token_seconds = seconds;
    } else if (name == "--otp-cooldown" || name == "--otp-hourly-cap") {
        int number = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        // A cooldown may be 0, meaning no wait, but the hourly cap must be at least 1; both stop
        // at 86400.
        if (error != std::errc() || end != value.data() + value.size() || number < (name == "--otp-cooldown" ? 0 : 1) ||
            number > 86400)
            throw ConfigError(name + " wants a whole number, got '" + value + "'");
        (name == "--otp-cooldown" ? config.otp_cooldown_seconds : config.otp_hourly_cap) = number;
    } else if (name == "--otp-outbox") {
        config.otp_outbox = value;
    } else if (name == "--admin-phone") {
        // Empty environment items are already dropped by split_list, so only "--admin-phone=" on
        // the command line reaches this error.
        if (value.empty()) throw ConfigError("--admin-phone needs a phone number");
        config.admin_phones.push_back(value);
    } else if (name == "--allow-origin") {
        // Only the "://" separator is checked; any scheme and host are accepted.
        if (value.empty() || value.find("://") == std::string::npos)
            throw ConfigError("--allow-origin wants an origin such as quillmere://localhost, got '" + value + "'");
        config.allow_origins.push_back(value);
    } else if (name == "--min-client-version") {
        const auto equals = value.find('=');
        // "android=2.1.0" gives platform "android" and version "2.1.0"; a bare "2.1.0" applies to
        // every native platform, which leaves the web platform without a minimum.
        const std::string version = equals == std::string::npos ? value : value.substr(equals + 1);
        if (!is_version(version)) throw ConfigError("--min-client-version wants X.Y.Z, got '" + value + "'");
        if (equals == std::string::npos) {
            // Later values overwrite earlier ones for the same platform, so the last given version
            // wins.
            for (const auto platform : kNativePlatforms) config.min_client_versions[std::string(platform)] = version;
        } else {
            const std::string platform = value.substr(0, equals);
            if (platform != kWebPlatform && !is_native_platform(platform))
                throw ConfigError("--min-client-version: unknown platform '" + platform + "'");
            config.min_client_versions[platform] = version;
        }
    }
}

// Matches the exact name, after any "=value" has been cut off; unknown names give nullptr, which
// the caller turns into an error.
const Flag* find_flag(const std::string& name) {
    for (const Flag& flag : flags())
        if (flag.name == name) return &flag;
    return nullptr;
}

}  // namespace

// Copies the value into a string, since the pointer getenv returns may be changed by later
// environment updates.
std::optional<std::string> process_environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<Config> parse_config(const std::vector<std::string>& args, const EnvironmentLookup& environment) {
    Config config;
    // Whether the default origin has already been dropped, so that it is cleared once and later
    // origins accumulate.
    bool origins_given = false;
    auto apply_flag = [&](const Flag& flag, const std::string& value) {
        // The default app origin stays unless origins are given explicitly.
        if (flag.name == "--allow-origin" && !origins_given) {
            config.allow_origins.clear();
            origins_given = true;
        }
        apply(config, flag.name, value);
    };
    // The environment goes first so that command-line values, applied later, overwrite or replace
    // it.
    for (const Flag& flag : flags()) {
        auto value = environment(flag.environment);
        if (!value) continue;
        // QUILLMERE_ADMIN_PHONES="a,b" applies the flag twice, once per item.
        if (flag.repeatable) {
            for (const auto& item : split_list(*value)) apply_flag(flag, item);
        } else {
            apply_flag(flag, *value);
        }
    }
    // A repeatable flag on the command line replaces what the environment gave.
    std::vector<std::string> cleared;
    // Only the first command-line use of a repeatable flag clears its list: with
    // QUILLMERE_ALLOW_ORIGIN=x and "--allow-origin y --allow-origin z" the result is {y, z}.
    auto clear_once = [&](const Flag& flag) {
        if (!flag.repeatable || std::find(cleared.begin(), cleared.end(), flag.name) != cleared.end()) return;
        cleared.push_back(flag.name);
        if (flag.name == "--admin-phone") config.admin_phones.clear();
        if (flag.name == "--min-client-version") config.min_client_versions.clear();
        if (flag.name == "--allow-origin") {
            config.allow_origins.clear();
            origins_given = true;
        }
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        // Help is honoured wherever it appears, but arguments before it have already been checked
        // and may have thrown.
        if (name == "--help" || name == "-h") return std::nullopt;
        // The split is at the first "=", so "--min-client-version=android=1.2.3" gives the name
        // "--min-client-version" and the value "android=1.2.3".
        const auto equals = name.find('=');
        bool inline_value = equals != std::string::npos;
        if (inline_value) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const Flag* flag = find_flag(name);
        if (!flag) throw ConfigError("unknown option '" + name + "' (see --help)");
        if (!flag->takes_value) {
            if (!inline_value) value.assign(1, '1');
        } else if (!inline_value) {
            // A value-taking flag at the very end has nothing to take; otherwise the next argument
            // is taken as the value even when it starts with "--".
            if (i + 1 >= args.size()) throw ConfigError(name + " needs a value");
            value = args[++i];
        }
        clear_once(*flag);
        apply_flag(*flag, value);
    }
    // Checked after both sources, so the data folder may come from QUILLMERE_DATA_DIR alone.
    if (config.data_dir.empty()) throw ConfigError("--data-dir is required (see --help)");
    return config;
}

// One line per flag in table order, with " VALUE" for flags that take one and the environment
// variable that backs it.
std::string usage_text() {
    std::string text = "usage: quillmere-service --data-dir DIR [options]\n\noptions:\n";
    for (const Flag& flag : flags())
        text += "  " + flag.name + (flag.takes_value ? " VALUE" : "") + "  " + flag.help + " [env " + flag.environment + "]\n";
    text += "  --help  show this text\n";
    return text;
}

}  // namespace quillmere::service
