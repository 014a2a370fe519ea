// Start-up and memory probe for the desktop host, driven by host_startup.sh.
//
//   host_startup_probe window <start-ns> [accelerated]   opens the real window on
//       the built-in interface (GPU compositing only with "accelerated") and prints,
//       in ms from start-ns, "loaded_ms=" (the entry page's load finished),
//       "first_paint_ms=" (the page's first contentful paint, when the engine reports one)
//       and "startup_ms=" (the interface's first screen mounted and a frame painted
//       after it); three seconds after that, "pss_kib=<PSS of this process and its descendants>".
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

/** Watches the page from its first script: reports the first contentful paint and,
 *  once the application root is mounted with the first screen in it, the frame
 *  after the one that painted it. */
constexpr const char* first_screen_watch = R"JS(
(() => {
  const post = (message) => window.webkit.messageHandlers.quillmereBench.postMessage(message)
  try {
    new PerformanceObserver((list) => {
      if (list.getEntries().some((entry) => entry.name === 'first-contentful-paint')) post('first-paint')
    }).observe({ type: 'paint', buffered: true })
  } catch {
    // no paint timing in this engine
  }
  const mounted = () => {
    const root = document.getElementById('app')
    return root && root.hasAttribute('data-v-app') && root.firstElementChild
  }
  const wait = () =>
    mounted() ? requestAnimationFrame(() => requestAnimationFrame(() => post('first-screen'))) : requestAnimationFrame(wait)
  wait()
})()
)JS";

long long start = 0;

void print_ms(const char* key) {
    std::cout << key << static_cast<double>(now_ns() - start) / 1e6 << std::endl;
}

int measure_window(long long start_ns, bool accelerated) {
    start = start_ns;
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    auto app = quillmere::build_application(std::make_shared<quillmere::SystemLauncher>(),
                                            std::string(quillmere::asset_entry_url), std::cerr);
    (void)app->run_setup_hooks();
    quillmere::HostConfig config{&quillmere::builtin_assets(), std::string(quillmere::asset_entry_url), {}};
    config.hardware_acceleration = accelerated;
    auto host = quillmere::HostWindow::open(*app, config);
    if (!host) return 1;

    // Added in the same turn of the loop that asked for the entry page, so the
    // web process has the script before the page's document exists.
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager((*host)->view());
    webkit_user_content_manager_register_script_message_handler(content, "quillmereBench");
    WebKitUserScript* watch = webkit_user_script_new(first_screen_watch, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, watch);
    webkit_user_script_unref(watch);
    g_signal_connect(content, "script-message-received::quillmereBench",
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
                         char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
                         const std::string message = text ? text : "";
                         g_free(text);
                         if (message == "first-paint") print_ms("first_paint_ms=");
                         if (message != "first-screen") return;
                         print_ms("startup_ms=");
                         g_timeout_add(3000, [](gpointer) {
                             std::cout << "pss_kib=" << tree_pss_kib(getpid()) << std::endl;
                             gtk_main_quit();
                             return G_SOURCE_REMOVE;
                         }, nullptr);
                     }), nullptr);
    g_signal_connect((*host)->view(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event == WEBKIT_LOAD_FINISHED) print_ms("loaded_ms=");
                     }), nullptr);
    g_timeout_add(60'000, [](gpointer) {
        std::cerr << "host_startup_probe: the first screen was not painted" << std::endl;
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
