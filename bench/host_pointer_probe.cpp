// Pen-motion delivery through the desktop host: injects pointer motion with
// the left button held at 240 Hz through the X server's test extension and
// counts the positions the page receives (coalesced events included).
// Prints "sent=<n> received=<n> ratio=<r>" for the window as built and, for
// comparison, with the toolkit's motion compression turned back on; each also
// with a busy UI thread (10 ms of work every 16 ms, as heavy drawing causes).
// Run under an X server: xvfb-run -a bench/host_pointer_probe (see host_pointer.sh).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "core/app_identity.hpp"
#include "gtk/app.hpp"
#include "gtk/host_window.hpp"
#include "gtk/system_launcher.hpp"

namespace {

constexpr int rate_hz = 240;
constexpr int motion_count = 480;  // two seconds of pen motion
constexpr int positions_sent = motion_count + 1;  // and the move to the stroke's start

const char* const counter_script = R"(
  const pad = document.createElement('div');
  pad.style.cssText = 'position:fixed;inset:0;z-index:2147483647;touch-action:none;background:transparent';
  document.body.append(pad);
  window.__positions = 0;
  pad.addEventListener('pointermove', (event) => {
    const coalesced = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
    window.__positions += Math.max(coalesced.length, 1);
  });
  return 'getCoalescedEvents ' + (typeof PointerEvent.prototype.getCoalescedEvents === 'function' ? 'available' : 'missing');
)";

void spin(const bool& done) {
    while (!done) g_main_context_iteration(nullptr, TRUE);
}

std::string evaluate(WebKitWebView* view, const char* body) {
    struct Result {
        bool done = false;
        std::string text;
    } result;
    webkit_web_view_call_async_javascript_function(
        view, body, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            auto* out = static_cast<Result*>(data);
            if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), async, nullptr)) {
                gchar* text = jsc_value_to_string(value);
                out->text = text;
                g_free(text);
                g_object_unref(value);
            }
            out->done = true;
        },
        &result);
    spin(result.done);
    return result.text;
}

/** Presses, moves `motion_count` times at `rate_hz` along a diagonal inside the box, releases. */
void inject_pen_stroke(int x, int y, int width, int height) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    auto next = std::chrono::steady_clock::now();
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    for (int i = 1; i <= motion_count; ++i) {
        next += std::chrono::microseconds(1'000'000 / rate_hz);
        std::this_thread::sleep_until(next);
        // Each position differs from the last, as a pen's do.
        XTestFakeMotionEvent(display, -1, x + (i * 7) % width, y + (i * 3) % height, CurrentTime);
        XFlush(display);
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
}

gboolean keep_busy(gpointer) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
    while (std::chrono::steady_clock::now() < until) {
    }
    return G_SOURCE_CONTINUE;
}

int measure(quillmere::Application& app, bool compression, bool busy) {
    auto host = quillmere::HostWindow::open(
        app, quillmere::HostConfig{&quillmere::builtin_assets(), std::string(quillmere::asset_entry_url), {}});
    if (!host) return -1;
    WebKitWebView* view = (*host)->view();
    static bool loaded;
    loaded = false;
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event == WEBKIT_LOAD_FINISHED) loaded = true;
                     }), nullptr);
    spin(loaded);
    if (compression) gdk_window_set_event_compression(gtk_widget_get_window(GTK_WIDGET((*host)->window())), TRUE);
    static bool reported = false;
    const std::string support = evaluate(view, counter_script);
    if (!reported) std::cout << "page: " << support << std::endl;
    reported = true;

    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view)), &x, &y);
    GtkAllocation box;
    gtk_widget_get_allocation(GTK_WIDGET(view), &box);
    x += box.x + 20;
    y += box.y + 20;
    bool injected = false;
    const guint busy_source = busy ? g_timeout_add(16, keep_busy, nullptr) : 0;
    std::thread pen([&] {
        inject_pen_stroke(x, y, box.width - 40, box.height - 40);
        g_idle_add([](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        }, &injected);
    });
    spin(injected);
    pen.join();
    if (busy_source) g_source_remove(busy_source);
    bool settled = false;
    g_timeout_add(500, [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
    }, &settled);
    spin(settled);
    return std::stoi(evaluate(view, "return String(window.__positions)"));
}

}  // namespace

int main() {
    if (!XInitThreads() || !gtk_init_check(nullptr, nullptr)) {
        std::cerr << "host_pointer_probe: needs an X display\n";
        return 1;
    }
    auto app = quillmere::build_application(std::make_shared<quillmere::SystemLauncher>(),
                                            std::string(quillmere::asset_entry_url), std::cerr);
    for (bool busy : {false, true}) {
        for (bool compression : {false, true}) {
            const int received = measure(*app, compression, busy);
            std::cout << (compression ? "compression on (toolkit default)" : "host as built (compression off)")
                      << (busy ? ", busy UI thread: " : ": ") << "sent=" << positions_sent << " received=" << received
                      << " ratio=" << static_cast<double>(received) / positions_sent << std::endl;
        }
    }
    return 0;
}
