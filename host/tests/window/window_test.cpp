// Drives the real window under an X server (each case in its own): the bridge,
// its refusals and a save through it, link clicks, the navigation guard, storage across restarts,
// the crash page and the window's size. A recording stand-in for the system
// launcher is first on PATH.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "core/commands.hpp"
#include "core/external_nav.hpp"
#include "core/fake_save_dialog.hpp"
#include "core/shell_plugin.hpp"
#include "core/sms_otp.hpp"
#include "core/test_assets.hpp"
#include "gtk/app.hpp"
#include "gtk/host_window.hpp"
#include "gtk/page_files.hpp"
#include "gtk/system_launcher.hpp"
#include "main_loop.hpp"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// The link target is a span inside a target=_blank anchor, so the click starts on a child element.
// The marker shows that the document was never replaced. The bubbling listener records whether
// earlier handling called preventDefault on the click.
const char* const test_entry_page = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Test entry</title></head><body>
<a id="blank" target="_blank" href="https://publisher.example/book?id=1"><span>Open</span></a>
<a id="plain" href="https://publisher.example/plain">Plain</a>
<script>
  window.marker = 'still here';
  document.addEventListener('click', (event) => { window.lastClickPrevented = event.defaultPrevented; });
</script>
</body></html>)";

// Tries the bridge from inside a frame and reports to the top frame.
const char* const frame_probe = R"(<!doctype html><script>
  const report = (text) => parent.postMessage(text, '*');
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillmere;
  const bridge = typeof window.__QUILLMERE_IPC__;
  if (!channel) report('bridge ' + bridge + ', no channel');
  else Promise.all(['', 'guess'].map((key) =>
      channel.postMessage({ cmd: 'open_url', args: { url: 'https://publisher.example/frame' }, key })
        .then((reply) => (reply && reply.ok ? 'granted' : 'refused: ' + reply.error), (error) => 'failed: ' + error)))
    .then((results) => report('bridge ' + bridge + ', ' + results.join(' | ')));
</script>)";

class WindowTest : public ::testing::Test {
protected:
    // Every path and variable is set up before gtk_init_check, and every window is opened after
    // it.
    void SetUp() override {
        // Keep the web view's storage out of the user's home folder.
        home_ = fs::temp_directory_path() / ("quillmere-window-" + std::to_string(::getpid()));
        fs::create_directories(home_ / "bin");
        // The web view's data and cache go under the temporary folder, which is what lets
        // LocalStorageSurvivesARestart find its data again after a restart within one test.
        g_setenv("XDG_DATA_HOME", (home_ / "data").c_str(), TRUE);
        g_setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), TRUE);
        g_setenv("MESA_SHADER_CACHE_DISABLE", "true", TRUE);
        // The file chooser stores its settings; keep them out of the user's.
        g_setenv("GSETTINGS_BACKEND", "memory", TRUE);

        const fs::path launcher = home_ / "bin" / "xdg-open";
        std::ofstream(launcher) << "#!/bin/sh\n"
                                   "printf '%s %s\\n' \"$#\" \"$1\" >> '" << opened_file().string() << "'\n"
                                   "while [ -e '" << hold_file().string() << "' ]; do sleep 0.05; done\n"
                                   "exit $(cat '" << (home_ / "launcher-status").string() << "' 2>/dev/null || echo 0)\n";
        fs::permissions(launcher, fs::perms::owner_all);
        const char* path = g_getenv("PATH");
        g_setenv("PATH", ((home_ / "bin").string() + ":" + (path ? path : "")).c_str(), TRUE);

        // Without a display the ASSERT stops the test here, before any window is built.
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    }

    void TearDown() override {
        // The window is dropped before the application. The short spin lets teardown work queued
        // on the main loop run before the folder holding their storage is removed.
        host_.reset();
        app_.reset();
        spin_for(100);
        fs::remove_all(home_);
    }

    fs::path opened_file() const { return home_ / "opened.txt"; }
    fs::path hold_file() const { return home_ / "hold"; }  // while it exists, the stand-in launcher keeps running

    /** What the stand-in launcher was given, one "<argument count> <first argument>" line per start. */
    std::string opened() const {
        std::ifstream in(opened_file());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Only starts after this call exit with status 4; earlier starts exited with 0.
    void make_launcher_fail() { std::ofstream(home_ / "launcher-status") << "4\n"; }

    /** Opens the window of the real start-up sequence on `assets`. */
    void open(const AssetTable& assets) {
        // The real launcher and the real entry address are used, and errors from the application
        // go to errors_.
        app_ = build_application(std::make_shared<SystemLauncher>(), std::string(asset_entry_url), errors_);
        open_app(assets);
    }

    void open_app(const AssetTable& assets) {
        // The setup hooks must succeed before the window opens. The load counter is connected
        // after opening, and the wait for one finished load covers the entry page.
        ASSERT_TRUE(app_->run_setup_hooks());
        auto host = HostWindow::open(*app_, HostConfig{&assets, std::string(asset_entry_url), WindowOptions{}});
        ASSERT_TRUE(host) << host.error();
        host_ = std::move(*host);
        connect_load_counter();
        ASSERT_TRUE(wait_for_loads(1)) << "the entry page did not finish loading";
    }

    void connect_load_counter() {
        loads_ = 0;
        // The unary plus turns the captureless lambda into a plain function pointer for
        // G_CALLBACK. Only WEBKIT_LOAD_FINISHED counts, so the counter rises once per completed
        // load, and the crash page's load counts too.
        g_signal_connect(host_->view(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer count) {
                             if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(count);
                         }), &loads_);
    }

    bool wait_for_loads(int count) { return spin_until([&] { return loads_ >= count; }); }

    std::string uri() const { return webkit_web_view_get_uri(host_->view()); }

    /** Width of the first icon in the window's _NET_WM_ICON property, as a window manager reads it; 0 without one. */
    int window_manager_icon_width() {
        GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(host_->window()));
        GdkAtom type = GDK_NONE;
        gint format = 0, length = 0;
        guchar* data = nullptr;
        // _NET_WM_ICON starts with the icon's width followed by its height. With format 32 the
        // data comes back as an array of long, so the first long is the width.
        const bool found = gdk_property_get(surface, gdk_atom_intern_static_string("_NET_WM_ICON"), GDK_NONE, 0, 1,
                                            FALSE, &type, &format, &length, &data);
        const int width = found && data && format == 32 ? static_cast<int>(*reinterpret_cast<const long*>(data)) : 0;
        g_free(data);
        return width;
    }

    /** Runs a function body in the top frame (it may await) and returns its result as text. */
    std::string evaluate(const std::string& body) {
        struct Result {
            bool done = false;
            std::string text;
        } result;
        // The function body runs as an async function, so it may await. The callback fills the
        // local Result, and the main loop is spun until it is marked done.
        webkit_web_view_call_async_javascript_function(
            host_->view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* async, gpointer data) {
                auto* out = static_cast<Result*>(data);
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), async, &error);
                if (value) {
                    gchar* text = jsc_value_to_string(value);
                    out->text = text;
                    g_free(text);
                    g_object_unref(value);
                } else {
                    // A failed evaluation becomes text beginning "error: " instead of an empty
                    // string, so any comparison against it fails visibly.
                    out->text = std::string("error: ") + (error ? error->message : "unknown");
                    g_clear_error(&error);
                }
                out->done = true;
            },
            &result);
        spin_until([&] { return result.done; });
        return result.text;
    }

    /** The text a bridge call settles with: "resolved: <json>" or "rejected <type>: <reason>". */
    std::string call(const std::string& invocation) {
        // The typeof in the rejection text lets tests check that the bridge rejects with plain
        // strings rather than Error objects.
        return evaluate("try { return 'resolved: ' + JSON.stringify(await " + invocation +
                        "); } catch (e) { return 'rejected ' + typeof e + ': ' + e; }");
    }

    fs::path home_;
    std::ostringstream errors_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<HostWindow> host_;
    int loads_ = 0;
    // The pages are served at the entry address; "/second" loads "/second/index.html", and
    // "/frame.html" is the frame probe.
    testing::TestAssets test_assets_{{{"/index.html", test_entry_page},
                                      {"/second/index.html", "<!doctype html><title>Second</title>"},
                                      {"/frame.html", frame_probe}}};
};

TEST_F(WindowTest, ShowsTheBuiltInInterfaceAndItsBridgeReachesOpenUrl) {
    open(builtin_assets());
    // The interface's router may already have replaced "/index.html" with "/".
    EXPECT_TRUE(uri().starts_with("quillmere://localhost/")) << uri();
    EXPECT_STREQ(gtk_window_get_title(host_->window()), "Quillmere");
    EXPECT_GT(window_manager_icon_width(), 0) << "the window manager gets no icon";
    EXPECT_EQ(evaluate("return document.querySelector('script[type=module]') ? 'module' : 'none'"), "module");

    // The spaces around the address do not reach the launcher: the recorded line shows the trimmed
    // address as one argument.
    EXPECT_EQ(call("window.__QUILLMERE_IPC__.invoke('open_url', { url: '  https://publisher.example/a?b=1  ' })"),
              "resolved: null");
    EXPECT_EQ(opened(), "1 https://publisher.example/a?b=1\n");
    EXPECT_EQ(call("window.__QUILLMERE_IPC__.invoke('plugin:app|version')"), "resolved: \"" QUILLMERE_VERSION "\"");
}

TEST_F(WindowTest, OpenUrlLeavesTheWindowFreeWhileTheLauncherRuns) {
    open(test_assets_.table());
    std::ofstream(hold_file()) << "";
    evaluate("window.openSettled = 'pending';"
             "window.__QUILLMERE_IPC__.invoke('open_url', { url: 'https://publisher.example/slow' })"
             "  .then((value) => { window.openSettled = 'resolved ' + value }, (e) => { window.openSettled = 'rejected ' + e });"
             "return ''");
    ASSERT_TRUE(spin_until([&] { return !opened().empty(); }, 10'000)) << "the launcher never started";

    // The launcher is still running: the page, other calls and the menu loop all go on.
    EXPECT_EQ(call("window.__QUILLMERE_IPC__.invoke('plugin:app|version')"), "resolved: \"" QUILLMERE_VERSION "\"");
    EXPECT_EQ(evaluate("return window.openSettled"), "pending");

    fs::remove(hold_file());
    // Each check re-evaluates in the page; open_url settles with null once the launcher exits with
    // status 0.
    EXPECT_TRUE(spin_until([&] { return evaluate("return window.openSettled") == "resolved null"; }, 10'000))
        << evaluate("return window.openSettled");
    EXPECT_EQ(opened(), "1 https://publisher.example/slow\n");
}

TEST_F(WindowTest, SaveTextFileWritesThePagesTextWhereTheDialogChose) {
    // The dialog itself needs a person; the stand-in answers for one.
    auto dialog = std::make_shared<testing::FakeSaveDialog>();
    app_ = build_application(std::make_shared<SystemLauncher>(), std::string(asset_entry_url), errors_, dialog);
    open_app(test_assets_.table());
    const fs::path chosen = home_ / "notes.md";
    dialog->answer = SaveChoice(std::optional<std::string>(chosen.string()));
    const std::string save = R"(window.__QUILLMERE_IPC__.invoke('save_text_file',
        { suggested_name: 'اندو.md', text: '# اندو\n\u{1F9B7} sealer\n', mime_type: 'text/markdown' }))";

    EXPECT_EQ(call(save), "resolved: null");
    std::ifstream in(chosen, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "# اندو\n🦷 sealer\n");
    // Only the first save is checked here: it reaches the dialog once, carrying the suggested
    // name.
    ASSERT_EQ(dialog->requests.size(), 1u);
    EXPECT_EQ(dialog->requests[0].file_name, "اندو.md");

    dialog->answer = SaveChoice(std::nullopt);
    EXPECT_EQ(call(save), "resolved: {\"cancelled\":true}");
    dialog->answer = unexpected(std::string("the chosen place is not a local file"));
    EXPECT_EQ(call(save), "rejected string: the chosen place is not a local file");
}

/** The open file chooser dialog, when there is one. */
GtkFileChooser* open_file_chooser() {
    GList* windows = gtk_window_list_toplevels();
    GtkFileChooser* found = nullptr;
    for (GList* item = windows; item && !found; item = item->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
            found = GTK_FILE_CHOOSER(item->data);
    // Only the list is freed here; the windows in it are not unreferenced.
    g_list_free(windows);
    return found;
}

// The real start-up sequence builds the application without a fake dialog, so a real GTK file
// chooser appears and the test answers it.
TEST_F(WindowTest, TheSaveDialogSitsOverTheWindowAndWritesWhereItWasAnswered) {
    // Without a desktop portal GTK shows its own dialog in this process, which a test can answer.
    open(test_assets_.table());
    const std::string save = R"(window.saved = 'pending';
        window.__QUILLMERE_IPC__.invoke('save_text_file', { suggested_name: 'اندو.md', text: 'first', mime_type: 'text/markdown' })
          .then((value) => { window.saved = 'resolved ' + JSON.stringify(value) }, (e) => { window.saved = 'rejected ' + e });
        return '')";
    const auto saved = [&] { return evaluate("return window.saved"); };

    evaluate(save);
    GtkFileChooser* chooser = nullptr;
    // The chooser is shown through the main loop, so the test polls the top-level windows for a
    // visible one.
    ASSERT_TRUE(spin_until([&] { return (chooser = open_file_chooser()) != nullptr; }, 10'000)) << "no dialog";
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), host_->window());
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(chooser)));
    EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
    EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(chooser));
    GCharPtr name(gtk_file_chooser_get_current_name(chooser));
    EXPECT_STREQ(name.get(), "اندو.md");
    // The promise is still pending while the dialog is open.
    EXPECT_EQ(saved(), "pending");

    // Accepting after the folder is set writes the file under the suggested name inside home_.
    gtk_file_chooser_set_current_folder(chooser, home_.c_str());
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(spin_until([&] { return saved() != "pending"; }, 10'000));
    EXPECT_EQ(saved(), "resolved null");
    std::ifstream in(home_ / "اندو.md");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "first");

    // The next dialog starts where the last save went; closing it cancels.
    evaluate(save);
    ASSERT_TRUE(spin_until([&] { return (chooser = open_file_chooser()) != nullptr; }, 10'000)) << "no second dialog";
    GCharPtr folder(gtk_file_chooser_get_current_folder(chooser));
    // The second dialog opens in home_, where the first save went.
    EXPECT_STREQ(folder.get(), home_.c_str());
    // A delete-event response, as when the dialog is closed, resolves the call as cancelled
    // instead of rejecting it.
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_DELETE_EVENT);
    ASSERT_TRUE(spin_until([&] { return saved() != "pending"; }, 10'000));
    EXPECT_EQ(saved(), R"(resolved {"cancelled":true})");
}

TEST_F(WindowTest, NamesTheSystemAndTheApplicationInItsUserAgent) {
    open(test_assets_.table());
    const std::string agent = evaluate("return navigator.userAgent");
    EXPECT_NE(agent.find("Linux"), std::string::npos) << agent;
    EXPECT_TRUE(agent.ends_with(" Quillmere/" QUILLMERE_VERSION)) << agent;
    for (const char* other : {"Android", "Windows", "Macintosh", "Mac OS X"})
        EXPECT_EQ(agent.find(other), std::string::npos) << other << " in " << agent;
}

/** Titles of the menu bar's submenus, found anywhere in the widget tree. */
void collect_menu_titles(GtkWidget* widget, std::vector<std::string>& titles) {
    if (GTK_IS_MENU_BAR(widget)) {
        GList* items = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* item = items; item; item = item->next)
            titles.emplace_back(gtk_menu_item_get_label(GTK_MENU_ITEM(item->data)));
        g_list_free(items);
    } else if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child; child = child->next) collect_menu_titles(GTK_WIDGET(child->data), titles);
        g_list_free(children);
    }
}

// The menu titles are compared in order, and only the items of a menu bar count, not its submenus.
TEST_F(WindowTest, OpensAt420By800WithTheMenuWithoutMotionCompressionAndResizesSmaller) {
    open(test_assets_.table());
    std::vector<std::string> titles;
    collect_menu_titles(GTK_WIDGET(host_->window()), titles);
    EXPECT_EQ(titles, (std::vector<std::string>{"Quillmere", "File", "Edit", "View", "Window", "Help"}));

    int width = 0, height = 0;
    gtk_window_get_size(host_->window(), &width, &height);
    EXPECT_EQ(width, 420);
    EXPECT_EQ(height, 800);
    EXPECT_TRUE(gtk_window_get_resizable(host_->window()));
    // Motion events must not be compressed on the window's GDK surface.
    EXPECT_FALSE(gdk_window_get_event_compression(gtk_widget_get_window(GTK_WIDGET(host_->window()))));

    // The size change goes through the X server and arrives later, so the test polls until both
    // the width and the height match.
    gtk_window_resize(host_->window(), 180, 240);
    ASSERT_TRUE(spin_until([&] {
        gtk_window_get_size(host_->window(), &width, &height);
        return width == 180 && height == 240;
    }, 5000)) << width << "x" << height;
}

TEST_F(WindowTest, RejectsBadCallsWithPlainStringsAndRunsNothing) {
    open(test_assets_.table());
    // Each bad call must reject with its message as a plain string, and an opened() left empty at
    // the end shows that none of them reached the launcher.
    EXPECT_EQ(call("window.__QUILLMERE_IPC__.invoke('plugin:fs|read_file', { path: '/etc/passwd' })"),
              "rejected string: command plugin:fs|read_file is not allowed in window main");
    EXPECT_EQ(call("window.__QUILLMERE_IPC__.invoke('open_url')"),
              "rejected string: invalid args for command open_url: missing required key url");
    EXPECT_EQ(call("window.__QUILLMERE_IPC__.invoke('open_url', { url: 42 })"),
              "rejected string: invalid args for command open_url: url must be a string");
    EXPECT_EQ(call("window.__QUILLMERE_IPC__.invoke('open_url', { url: 'HTTPS://X.EXAMPLE' })"),
              "rejected string: unsupported url scheme: HTTPS://X.EXAMPLE");
    EXPECT_EQ(call("window.__QUILLMERE_IPC__.invoke('plugin:event|listen', {})"),
              "rejected string: command plugin:event|listen is not allowed in window main");
    EXPECT_EQ(call("window.__QUILLMERE_IPC__.invoke('plugin:sms-otp|listen', {})"),
              "rejected string: SMS OTP autofill is only available on Android");
    // Cancelling SMS OTP is allowed and resolves with null, even though listening is refused.
    EXPECT_EQ(call("window.__QUILLMERE_IPC__.invoke('plugin:sms-otp|cancel')"), "resolved: null");
    // A message posted straight to the handler, bypassing __QUILLMERE_IPC__, gets an error reply
    // instead of running the command.
    EXPECT_EQ(call("window.webkit.messageHandlers.quillmere.postMessage({ cmd: 'open_url', args: { url: 'https://x.example' } })"
                   ".then((reply) => reply.error)"),
              "resolved: \"command calls are only answered for the application's own pages\"");
    EXPECT_EQ(opened(), "");
}

TEST_F(WindowTest, ACommandOutsideTheCapabilityNeverReachesItsHandler) {
    bool probe_ran = false;
    // The application is built by hand with the shell plugin and an extra "probe" command. It uses
    // the main window's capability, which rejects the command before its handler can run, so
    // probe_ran stays false.
    app_ = AppBuilder()
               .plugin(shell_plugin(std::make_shared<SystemLauncher>(), std::string(link_opener_script_source())))
               .invoke_handler({{"probe", {}, [&](const nlohmann::json&, Settle settle) {
                                     probe_ran = true;
                                     settle(nlohmann::json("ran"));
                                 }}})
               .build(Bridge::Settings{*parse_url(asset_entry_url), make_bridge_key(), main_window_capability(), "main"});
    open_app(test_assets_.table());
    EXPECT_EQ(call("window.__QUILLMERE_IPC__.invoke('probe', {})"),
              "rejected string: command probe is not allowed in window main");
    EXPECT_FALSE(probe_ran);
}

TEST_F(WindowTest, BlankTargetLinkGoesToShellOpenAndTheWindowStays) {
    open(test_assets_.table());
    const std::string before = uri();
    // "true" means the click was already handled with preventDefault before the page's own
    // bubbling listener saw it.
    EXPECT_EQ(evaluate("document.querySelector('#blank span').click(); return String(window.lastClickPrevented)"), "true");
    ASSERT_TRUE(spin_until([&] { return !opened().empty(); }, 10'000));
    // The extra wait would let a second launcher start or a navigation show up before the checks
    // below.
    spin_for(300);
    EXPECT_EQ(opened(), "1 https://publisher.example/book?id=1\n");
    EXPECT_EQ(uri(), before);
    EXPECT_EQ(evaluate("return window.marker"), "still here");
}

TEST_F(WindowTest, OutsideNavigationIsCancelledAndHandedToTheLauncher) {
    open(test_assets_.table());
    const std::string before = uri();
    // Setting location and following a plain link are checked separately; each address must reach
    // the launcher once, in order.
    evaluate("location.href = 'https://publisher.example/page?x=1'; return ''");
    ASSERT_TRUE(spin_until([&] { return !opened().empty(); }, 10'000));
    evaluate("document.querySelector('#plain').click(); return ''");
    ASSERT_TRUE(spin_until([&] { return opened().find("/plain") != std::string::npos; }, 10'000));
    spin_for(300);
    EXPECT_EQ(opened(), "1 https://publisher.example/page?x=1\n1 https://publisher.example/plain\n");
    EXPECT_EQ(uri(), before);
    EXPECT_EQ(evaluate("return window.marker"), "still here");
    EXPECT_EQ(errors_.str(), "");

    make_launcher_fail();
    evaluate("location.href = 'https://other.example/'; return ''");
    ASSERT_TRUE(spin_until([&] { return !errors_.str().empty(); }, 10'000));
    spin_for(500);
    // When the launcher fails, the failure is written to the error stream with the "external-nav:"
    // prefix, and the page still stays where it was.
    EXPECT_EQ(errors_.str(), "external-nav: failed to open https://other.example/: xdg-open failed with exit status 4\n");
    EXPECT_EQ(uri(), before);
    EXPECT_EQ(evaluate("return window.marker"), "still here");
}

TEST_F(WindowTest, NeverShowsLocalFilesButFollowsItsOwnPages) {
    open(test_assets_.table());
    // No launcher start and no page change follow; the marker shows the document is still the
    // entry page.
    evaluate("location.href = 'file:///etc/hostname'; return ''");
    spin_for(500);
    EXPECT_EQ(evaluate("return window.marker"), "still here");

    evaluate("location.href = '/second'; return ''");
    // The second finished load is the application's own page, and it loads inside the window.
    ASSERT_TRUE(wait_for_loads(2));
    EXPECT_EQ(uri(), "quillmere://localhost/second");
    EXPECT_EQ(evaluate("return document.title"), "Second");
    EXPECT_EQ(opened(), "");
}

TEST_F(WindowTest, SubFramesCannotCallCommands) {
    open(test_assets_.table());
    // The probe runs twice: once from the application's own origin and once as an escaped data:
    // URL.
    GCharPtr escaped(g_uri_escape_string(frame_probe, nullptr, FALSE));
    for (const std::string& source : {std::string("/frame.html"), std::string("data:text/html,") + escaped.get()}) {
        // Each probe posts back one report; after 8 seconds the report is "timeout" instead, and
        // that fails the starts_with check below.
        const std::string report = evaluate(
            "const frame = document.createElement('iframe');"
            "const answer = new Promise((resolve) => addEventListener('message', (e) => resolve(e.data), { once: true }));"
            "frame.src = " + nlohmann::json(source).dump() + "; document.body.append(frame);"
            "const text = await Promise.race([answer, new Promise((r) => setTimeout(() => r('timeout'), 8000))]);"
            "frame.remove(); return text");
        // "bridge undefined" means no __QUILLMERE_IPC__ exists inside the frame. The probe tries
        // both an empty key and a guessed one, and neither may be granted.
        EXPECT_TRUE(report.starts_with("bridge undefined")) << source << ": " << report;
        EXPECT_EQ(report.find("granted"), std::string::npos) << source << ": " << report;
    }
    EXPECT_EQ(opened(), "");
}

TEST_F(WindowTest, LocalStorageSurvivesARestart) {
    open(test_assets_.table());
    EXPECT_EQ(evaluate("localStorage.setItem('access_token', 'kept'); return localStorage.getItem('access_token')"), "kept");
    // The window and the application are torn down fully; the spin lets their shutdown run before
    // a fresh pair opens on the same data folder.
    host_.reset();
    app_.reset();
    spin_for(1000);

    open(test_assets_.table());
    EXPECT_EQ(evaluate("return String(localStorage.getItem('access_token'))"), "kept");
}

TEST_F(WindowTest, ACrashedWebProcessShowsAReloadPage) {
    open(test_assets_.table());
    // The error page that replaces the crashed content counts as the second finished load.
    webkit_web_view_terminate_web_process(host_->view());
    ASSERT_TRUE(wait_for_loads(2)) << "no error page";
    EXPECT_EQ(evaluate("return document.querySelector('button#reload') ? 'button' : document.body.innerHTML"), "button");

    evaluate("document.querySelector('#reload').click(); return ''");
    // The reload is the third load; the marker appears again once the entry page's script has run.
    ASSERT_TRUE(wait_for_loads(3));
    EXPECT_TRUE(spin_until([&] { return evaluate("return String(window.marker)") == "still here"; }, 10'000))
        << uri() << " " << evaluate("return document.documentElement.outerHTML.slice(0, 300)") << " loads " << loads_;
}

}  // namespace
}  // namespace quillmere
