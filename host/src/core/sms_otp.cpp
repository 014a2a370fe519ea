/*
 * Registers the `sms-otp` plugin: initialisation stores an `SmsOtp` holding the application in the
 * application's state, and both commands first look that state up. `listen` then always rejects
 * with `sms_otp_unavailable`, while `cancel` resolves with null.
 */
#include "core/sms_otp.hpp"

namespace quillmere {

namespace {

Expected<SmsOtp*, std::string> plugin_state(Application& app) {
    // Finds nothing when the plugin's `initialise` has not run for this application.
    if (SmsOtp* state = app.state().get<SmsOtp>()) return state;
    return unexpected(std::string("sms-otp plugin is not initialised"));
}

}  // namespace

Plugin sms_otp_plugin() {
    PluginCommand listen{"listen", {}, [](Application& app, const nlohmann::json&, Settle settle) {
                             auto state = plugin_state(app);
                             if (!state) return settle(unexpected(std::move(state.error())));
                             // Even with the state present, listening always rejects.
                             settle(unexpected(std::string(sms_otp_unavailable)));
                         }};
    PluginCommand cancel{"cancel", {}, [](Application& app, const nlohmann::json&, Settle settle) {
                             auto state = plugin_state(app);
                             if (!state) return settle(unexpected(std::move(state.error())));
                             settle(nlohmann::json(nullptr));
                         }};
    Plugin plugin{"sms-otp", {std::move(listen), std::move(cancel)}, {}, {}, {}};
    plugin.initialise = [](Application& app) { app.state().manage(SmsOtp(&app)); };
    return plugin;
}

}  // namespace quillmere
