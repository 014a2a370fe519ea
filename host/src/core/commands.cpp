#include "core/commands.hpp"

#include "core/open_url.hpp"

namespace quillmere {

CommandResult settled_null(const LaunchResult& launched) {
    if (!launched) return unexpected(launched.error());
    return nlohmann::json(nullptr);
}

Command open_url_command(std::shared_ptr<Launcher> launcher) {
    return {"open_url", {{"url"}}, [launcher](const nlohmann::json& args, Settle settle) {
                open_url_with_shell(args["url"].get_ref<const std::string&>(), *launcher,
                                    [settle = std::move(settle)](LaunchResult opened) { settle(settled_null(opened)); });
            }};
}

}  // namespace quillmere
