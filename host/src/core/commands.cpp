#include "core/commands.hpp"

#include "core/open_url.hpp"

namespace quillmere {

Command open_url_command(std::shared_ptr<Launcher> launcher) {
    return {"open_url", {{"url"}}, [launcher](const nlohmann::json& args) -> CommandResult {
                auto opened = open_url_with_shell(args["url"].get_ref<const std::string&>(), *launcher);
                if (!opened) return unexpected(std::move(opened.error()));
                return nlohmann::json(nullptr);
            }};
}

}  // namespace quillmere
