/*
 * Builds the application, starts GTK, opens its single window and runs the GTK main loop until
 * that window is destroyed. `build_application` assembles three plugins, a setup hook that
 * installs the standard menu, two commands, and bridge settings whose origin comes from the start
 * address. `start` must build the application before `gtk_init_check` and run the setup hooks
 * before `HostWindow::open`, because the window reads the installed menu from the application's
 * state while it builds its layout. `run` turns any failure from `start` into a message on
 * standard error and an exit.
 */
#include "gtk/app.hpp"

#include <gtk/gtk.h>

#include <cstdlib>
#include <iostream>

#include "core/app_identity.hpp"
#include "core/commands.hpp"
#include "core/external_nav.hpp"
#include "core/shell_plugin.hpp"
#include "core/sms_otp.hpp"
#include "gtk/app_menu.hpp"
#include "gtk/host_window.hpp"
#include "gtk/page_files.hpp"
#include "gtk/save_dialog.hpp"
#include "gtk/system_launcher.hpp"

#ifndef QUILLMERE_DEV_SERVER_URL
#define QUILLMERE_DEV_SERVER_URL ""
#endif
#ifndef QUILLMERE_HARDWARE_ACCELERATION
#define QUILLMERE_HARDWARE_ACCELERATION false
#endif
#ifndef QUILLMERE_SITE_ORIGIN
#define QUILLMERE_SITE_ORIGIN ""
#endif

namespace quillmere {

namespace {

constexpr int fatal_exit_status = 101;

Expected<Done, std::string> start() {
    auto launcher = std::make_shared<SystemLauncher>();
    const std::string url = start_url();
    std::unique_ptr<Application> app;
    try {
        // An unparsable start address makes `build_application` throw; the exception becomes the
        // returned error, so `run` reports it like any other start-up failure.
        app = build_application(launcher, url, std::cerr);
    } catch (const std::exception& error) {
        return unexpected(std::string(error.what()));
    }

    g_set_prgname(std::string(bundle_identifier).c_str());
    g_set_application_name(std::string(product_name).c_str());
    // Unlike `gtk_init`, `gtk_init_check` returns false instead of aborting when no display can be
    // opened.
    if (!gtk_init_check(nullptr, nullptr)) return unexpected(std::string("failed to initialise GTK: no display"));
    // The menu hook stores `InstalledMenu` in the application's state here, before the window that
    // looks for it exists.
    if (auto setup = app->run_setup_hooks(); !setup) return setup;

    // True exactly when the start address is the development server. It fills
    // `HostConfig::developer_tools`, so the inspector is on only for that server.
    const bool development = url != asset_entry_url;
    HostConfig config{&builtin_assets(), url, WindowOptions{}, development};
    config.hardware_acceleration = QUILLMERE_HARDWARE_ACCELERATION;
    auto window = HostWindow::open(*app, config);
    if (!window) return unexpected(std::move(window.error()));
    // Destroying the window ends `gtk_main`; `start` then returns `Done` and the `HostWindow` is
    // released as it leaves scope.
    g_signal_connect((*window)->window(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_main();
    return Done{};
}

}  // namespace

std::unique_ptr<Application> build_application(std::shared_ptr<Launcher> launcher, const std::string& start_url,
                                               std::ostream& errors, std::shared_ptr<SaveDialog> save_dialog) {
    // The parsed start address becomes the bridge's own origin.
    auto own_origin = parse_url(start_url);
    if (!own_origin) throw std::runtime_error("invalid start address " + start_url);
    // Tests can pass their own dialog; otherwise saves use the native GTK one.
    if (!save_dialog) save_dialog = std::make_shared<NativeSaveDialog>();
    return AppBuilder()
        .plugin(shell_plugin(launcher, std::string(link_opener_script_source())))
        .plugin(sms_otp_plugin())
        .plugin(external_nav_plugin(launcher, service_domain_of(QUILLMERE_SITE_ORIGIN), errors))
        .setup([](Application& app) {
            // The menu is a convenience: whatever goes wrong with it, start-up goes on.
            try {
                (void)install_standard_menu(app);
            } catch (const std::exception&) {
            }
            return Expected<Done, std::string>(Done{});
        })
        .invoke_handler({open_url_command(launcher), save_text_file_command(std::move(save_dialog))})
        .build(Bridge::Settings{*own_origin, make_bridge_key(), main_window_capability(), "main"});
}

std::string start_url() {
    // An empty build-time server address selects the built-in entry page.
    const std::string dev_server = QUILLMERE_DEV_SERVER_URL;
    return dev_server.empty() ? std::string(asset_entry_url) : dev_server;
}

void run() {
    auto result = start();
    if (!result) {
        std::cerr << "error while running Quillmere: " << result.error() << std::endl;
        // Ends the process with status 101, the status documented for start-up failures.
        std::exit(fatal_exit_status);
    }
}

}  // namespace quillmere
