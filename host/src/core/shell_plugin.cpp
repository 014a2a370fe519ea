#include "core/shell_plugin.hpp"

#include "core/commands.hpp"

namespace quillmere {

namespace {

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// The pattern needs one word character after the prefix and any one character
// (not a line break) after that; a longer run of word characters changes
// nothing. Checked by hand because a backtracking regex engine recurses once
// per character and a page could overflow the stack with a long path.
bool shell_open_allows(std::string_view path) {
    for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
        if (!path.starts_with(prefix)) continue;
        const std::string_view rest = path.substr(prefix.size());
        if (rest.size() >= 2 && is_word_char(rest[0]) && rest[1] != '\n' && rest[1] != '\r') return true;
    }
    return false;
}

Plugin shell_plugin(std::shared_ptr<Launcher> launcher, std::string page_script) {
    PluginCommand open{
        "open",
        {{"path"}, {"with", false}},
        [launcher](Application&, const nlohmann::json& args, Settle settle) {
            const auto& path = args["path"].get_ref<const std::string&>();
            // Choosing the program would let a page run any program it names.
            if (args.contains("with") && !args["with"].is_null())
                return settle(unexpected(std::string("opening with a chosen program is not supported")));
            if (!shell_open_allows(path))
                return settle(unexpected("path not allowed by the shell's open scope: " + path));
            launcher->launch(path, [settle](LaunchResult opened) { settle(settled_null(opened)); });
        }};
    return Plugin{"shell", {std::move(open)}, std::move(page_script), {}, {}};
}

}  // namespace quillmere
