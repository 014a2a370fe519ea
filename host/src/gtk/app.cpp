#include "gtk/app.hpp"

#include <gtk/gtk.h>

#include <iostream>
#include <string>

#include "gtk/main_window.hpp"

#ifndef QUILLMERE_DEV_SERVER_URL
#define QUILLMERE_DEV_SERVER_URL ""
#endif

namespace quillmere {

namespace {

constexpr int fatal_exit_status = 101;

int fail(const std::string& description) {
    std::cerr << "error while running Quillmere: " << description << std::endl;
    return fatal_exit_status;
}

std::string start_url() {
    // A development build shows the local development server instead of the built-in files.
    const std::string dev_server = QUILLMERE_DEV_SERVER_URL;
    return dev_server.empty() ? std::string(asset_entry_url) : dev_server;
}

}  // namespace

int run() {
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open a display (GTK could not start)");
    g_set_prgname(std::string(bundle_identifier).c_str());
    g_set_application_name(std::string(product_name).c_str());

    MainWindow main = create_main_window(builtin_assets(), WindowOptions{}, start_url());
    g_signal_connect(main.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_main();
    return 0;
}

}  // namespace quillmere
