#include "config.hpp"

#include <charconv>
#include <cstdlib>

namespace quillmere::service {

namespace {

struct Flag {
    std::string name;         // "--listen"
    std::string environment;  // "QUILLMERE_LISTEN"
    std::string help;
};

const std::vector<Flag>& flags() {
    static const std::vector<Flag> list{
        {"--listen", "QUILLMERE_LISTEN", "HOST:PORT to listen on (default 127.0.0.1:8787)"},
        {"--data-dir", "QUILLMERE_DATA_DIR", "folder for the database and files (required; created if missing)"},
        {"--site-dir", "QUILLMERE_SITE_DIR", "built web site to serve (optional)"},
    };
    return list;
}

void apply(Config& config, const std::string& name, const std::string& value) {
    if (name == "--listen") {
        const auto colon = value.rfind(':');
        if (colon == std::string::npos || colon == 0) throw ConfigError("--listen wants HOST:PORT, got '" + value + "'");
        int port = 0;
        const char* first = value.data() + colon + 1;
        const char* last = value.data() + value.size();
        auto [end, error] = std::from_chars(first, last, port);
        if (error != std::errc() || end != last || port < 0 || port > 65535)
            throw ConfigError("--listen has an invalid port in '" + value + "'");
        config.listen_host = value.substr(0, colon);
        config.listen_port = port;
    } else if (name == "--data-dir") {
        config.data_dir = value;
    } else if (name == "--site-dir") {
        config.site_dir = value;
    }
}

const Flag* find_flag(const std::string& name) {
    for (const Flag& flag : flags())
        if (flag.name == name) return &flag;
    return nullptr;
}

}  // namespace

std::optional<std::string> process_environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<Config> parse_config(const std::vector<std::string>& args, const EnvironmentLookup& environment) {
    Config config;
    for (const Flag& flag : flags())
        if (auto value = environment(flag.environment)) apply(config, flag.name, *value);

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        if (name == "--help" || name == "-h") return std::nullopt;
        const auto equals = name.find('=');
        bool inline_value = equals != std::string::npos;
        if (inline_value) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        if (!find_flag(name)) throw ConfigError("unknown option '" + name + "' (see --help)");
        if (!inline_value) {
            if (i + 1 >= args.size()) throw ConfigError(name + " needs a value");
            value = args[++i];
        }
        apply(config, name, value);
    }
    if (config.data_dir.empty()) throw ConfigError("--data-dir is required (see --help)");
    return config;
}

std::string usage_text() {
    std::string text = "usage: quillmere-service --data-dir DIR [options]\n\noptions:\n";
    for (const Flag& flag : flags()) text += "  " + flag.name + "  " + flag.help + " [env " + flag.environment + "]\n";
    text += "  --help  show this text\n";
    return text;
}

}  // namespace quillmere::service
