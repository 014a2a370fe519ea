// The application as the start-up sequence assembles it, without any window
// system: plugins in registration order (their page scripts and navigation
// hooks run in that order), setup hooks, the command table and shared state.
//
//   auto app = AppBuilder()
//                  .plugin(shell_plugin(launcher, script))
//                  .setup(install_menu)
//                  .invoke_handler({open_url_command(launcher)})
//                  .build(bridge_settings);
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "core/bridge.hpp"
#include "core/expected.hpp"
#include "core/url.hpp"

namespace quillmere {

class Application;

/** A plugin command, registered as "plugin:<plugin>|<name>". */
struct PluginCommand {
    std::string name;
    std::vector<Argument> arguments;
    std::function<void(Application&, const nlohmann::json& args, Settle settle)> handler;
};

/** Returns true to let a navigation of the window go ahead. */
using NavigationHook = std::function<bool(const Url&)>;

struct Plugin {
    std::string name;
    std::vector<PluginCommand> commands;
    std::string page_script;                         // empty: the plugin injects nothing
    NavigationHook on_navigation;                    // empty: every navigation is fine
    std::function<void(Application&)> initialise;    // runs once, in registration order
};

/** Runs once after the plugins are initialised; an error stops start-up. */
using SetupHook = std::function<Expected<Done, std::string>(Application&)>;

class Application {
public:
    AppState& state() { return state_; }
    const Bridge& bridge() const { return *bridge_; }
    const std::vector<Plugin>& plugins() const { return plugins_; }

    /** Page scripts of the plugins, in registration order. */
    std::vector<std::string> page_scripts() const;

    /** Asks every plugin's navigation hook; the navigation goes ahead only if all allow it. */
    bool allow_navigation(const Url& address) const;

    /** Runs the setup hooks in order; the first error is returned. */
    Expected<Done, std::string> run_setup_hooks();

private:
    friend class AppBuilder;
    AppState state_;
    std::vector<Plugin> plugins_;
    std::vector<SetupHook> setup_hooks_;
    std::unique_ptr<Bridge> bridge_;
};

class AppBuilder {
public:
    AppBuilder& plugin(Plugin plugin);
    AppBuilder& setup(SetupHook hook);
    AppBuilder& invoke_handler(std::vector<Command> commands);

    /** Initialises the plugins in order and fills the bridge's command table. */
    std::unique_ptr<Application> build(Bridge::Settings settings);

private:
    std::vector<Plugin> plugins_;
    std::vector<SetupHook> setup_hooks_;
    std::vector<Command> commands_;
};

/** The shell's application queries: "plugin:app|version", "|name" and "|identifier". */
std::vector<Command> app_query_commands();

}  // namespace quillmere
