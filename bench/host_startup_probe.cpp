// Start-up and memory probe for the desktop host, driven by host_startup.sh.
//
//   host_startup_probe window <start-ns> [accelerated]   opens the real window on
//       the built-in interface (GPU compositing only with "accelerated"), prints "startup_ms=<ms from start-ns to load finished>" and,
//       three seconds later, "pss_kib=<PSS of this process and its descendants>".
//   host_startup_probe pss <pid>            prints the summed PSS (KiB) of a process tree.
// <start-ns> is CLOCK_REALTIME in nanoseconds taken just before the process started.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_identity.hpp"
#include "gtk/app.hpp"
#include "gtk/host_window.hpp"
#include "gtk/system_launcher.hpp"

namespace {

namespace fs = std::filesystem;

long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/** Parent of every process, from /proc/<pid>/stat (the field after the parenthesised name). */
std::map<int, int> parents() {
    std::map<int, int> parent_of;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        parent_of[std::stoi(name)] = parent;
    }
    return parent_of;
}

long pss_kib(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "Pss:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 20, '\n');
    }
    return 0;
}

long tree_pss_kib(int root) {
    const auto parent_of = parents();
    std::vector<int> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const auto& [pid, parent] : parent_of)
            if (parent == tree[i]) tree.push_back(pid);
    long total = 0;
    for (int pid : tree) total += pss_kib(pid);
    return total;
}

int measure_window(long long start_ns, bool accelerated) {
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    auto app = quillmere::build_application(std::make_shared<quillmere::SystemLauncher>(),
                                            std::string(quillmere::asset_entry_url), std::cerr);
    (void)app->run_setup_hooks();
    quillmere::HostConfig config{&quillmere::builtin_assets(), std::string(quillmere::asset_entry_url), {}};
    config.hardware_acceleration = accelerated;
    auto host = quillmere::HostWindow::open(*app, config);
    if (!host) return 1;

    static long long start = start_ns;
    g_signal_connect((*host)->view(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event != WEBKIT_LOAD_FINISHED) return;
                         std::cout << "startup_ms=" << static_cast<double>(now_ns() - start) / 1e6 << std::endl;
                         g_timeout_add(3000, [](gpointer) {
                             std::cout << "pss_kib=" << tree_pss_kib(getpid()) << std::endl;
                             gtk_main_quit();
                             return G_SOURCE_REMOVE;
                         }, nullptr);
                     }), nullptr);
    g_timeout_add(60'000, [](gpointer) {
        std::cerr << "host_startup_probe: the page did not load" << std::endl;
        std::exit(1);
        return G_SOURCE_REMOVE;
    }, nullptr);
    gtk_main();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "window" && (argc == 3 || argc == 4))
        return measure_window(std::atoll(argv[2]), argc == 4 && std::string(argv[3]) == "accelerated");
    if (mode == "pss" && argc == 3) {
        std::cout << tree_pss_kib(std::atoi(argv[2])) << std::endl;
        return 0;
    }
    std::cerr << "usage: host_startup_probe window <start-ns> [accelerated] | pss <pid>\n";
    return 2;
}
