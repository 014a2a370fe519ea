/*
 * Implements the application's queries over its plugins and setup hooks, and the builder that
 * assembles them. build registers the app queries first, then initialises each plugin and adds its
 * commands as "plugin:<name>|<command>", then moves in the setup hooks and adds the builder's own
 * commands last. Because the bridge keeps the later of two commands with the same name, a command
 * added later in this sequence wins over an earlier one with the same name.
 */
#include "core/application.hpp"

#include "core/app_identity.hpp"

namespace quillmere {

std::vector<std::string> Application::page_scripts() const {
    std::vector<std::string> scripts;
    for (const Plugin& plugin : plugins_)
        if (!plugin.page_script.empty()) scripts.push_back(plugin.page_script);
    return scripts;
}

bool Application::allow_navigation(const Url& address) const {
    bool allowed = true;
    // Every hook is asked, even after one has refused, so each plugin sees each navigation.
    for (const Plugin& plugin : plugins_)
        if (plugin.on_navigation && !plugin.on_navigation(address)) allowed = false;
    return allowed;
}

Expected<Done, std::string> Application::run_setup_hooks() {
    for (const SetupHook& hook : setup_hooks_) {
        auto result = hook(*this);
        // Hooks after the first failing one do not run.
        if (!result) return result;
    }
    return Done{};
}

AppBuilder& AppBuilder::plugin(Plugin plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
    setup_hooks_.push_back(std::move(hook));
    return *this;
}

AppBuilder& AppBuilder::invoke_handler(std::vector<Command> commands) {
    for (Command& command : commands) commands_.push_back(std::move(command));
    return *this;
}

std::unique_ptr<Application> AppBuilder::build(Bridge::Settings settings) {
    auto app = std::make_unique<Application>();
    app->bridge_ = std::make_unique<Bridge>(std::move(settings));
    for (Command& command : app_query_commands()) app->bridge_->add(std::move(command));

    app->plugins_ = std::move(plugins_);
    for (Plugin& plugin : app->plugins_) {
        // A plugin is initialised before its own commands are added and before any later plugin is
        // initialised.
        if (plugin.initialise) plugin.initialise(*app);
        for (const PluginCommand& command : plugin.commands) {
            // The handler holds a raw pointer to the application; the command table that stores it
            // lives inside the bridge the application owns.
            Application* target = app.get();
            auto handler = command.handler;
            app->bridge_->add({"plugin:" + plugin.name + "|" + command.name, command.arguments,
                               [target, handler](const nlohmann::json& args, Settle settle) {
                                   handler(*target, args, std::move(settle));
                               }});
        }
    }
    app->setup_hooks_ = std::move(setup_hooks_);
    for (Command& command : commands_) app->bridge_->add(std::move(command));
    return app;
}

std::vector<Command> app_query_commands() {
    auto constant = [](std::string_view value) {
        return [text = std::string(value)](const nlohmann::json&, Settle settle) { settle(nlohmann::json(text)); };
    };
    return {
        {"plugin:app|version", {}, constant(app_version)},
        {"plugin:app|name", {}, constant(product_name)},
        {"plugin:app|identifier", {}, constant(bundle_identifier)},
    };
}

}  // namespace quillmere
