// Drives the real window under an X server: the built-in interface must load
// from the asset origin into a 420 × 800 window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gtk/main_window.hpp"

namespace quillmere {
namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keep the web view's storage out of the user's home folder.
        data_home_ = g_dir_make_tmp("quillmere-window-XXXXXX", nullptr);
        g_setenv("XDG_DATA_HOME", data_home_, TRUE);
        g_setenv("XDG_CACHE_HOME", data_home_, TRUE);
        g_setenv("MESA_SHADER_CACHE_DISABLE", "true", TRUE);
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    }

    void TearDown() override {
        if (main_.window) gtk_widget_destroy(GTK_WIDGET(main_.window));
        std::string command = std::string("rm -rf '") + data_home_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        g_free(data_home_);
    }

    /** Runs the main loop until `done` is true or the time runs out. */
    bool spin_until(const bool& done, guint timeout_ms = 20'000) {
        bool timed_out = false;
        guint timer = g_timeout_add(timeout_ms, [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        }, &timed_out);
        while (!done && !timed_out) g_main_context_iteration(nullptr, TRUE);
        if (!timed_out) g_source_remove(timer);
        return done;
    }

    void open_and_wait_for_load() {
        main_ = create_main_window(builtin_assets(), WindowOptions{}, std::string(asset_entry_url));
        static bool loaded;
        loaded = false;
        g_signal_connect(main_.view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                             if (event == WEBKIT_LOAD_FINISHED) loaded = true;
                         }), nullptr);
        ASSERT_TRUE(spin_until(loaded)) << "the entry page did not finish loading";
    }

    /** Runs a function body in the page (it may await) and returns its result as text. */
    std::string evaluate(const std::string& body) {
        struct Result {
            bool done = false;
            std::string text;
        } result;
        webkit_web_view_call_async_javascript_function(
            main_.view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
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
                    out->text = std::string("error: ") + (error ? error->message : "unknown");
                    g_clear_error(&error);
                }
                out->done = true;
            },
            &result);
        spin_until(result.done);
        return result.text;
    }

    gchar* data_home_ = nullptr;
    MainWindow main_;
};

TEST_F(WindowTest, ShowsTheBuiltInEntryPageInA420By800Window) {
    open_and_wait_for_load();
    // The interface's router may already have replaced "/index.html" with "/".
    EXPECT_TRUE(g_str_has_prefix(webkit_web_view_get_uri(main_.view), "quillmere://localhost/"));
    EXPECT_STREQ(gtk_window_get_title(main_.window), "Quillmere");
    // The entry page's script must have run: the app mounted its title element.
    EXPECT_EQ(evaluate("return document.documentElement.lang + ' ' + document.documentElement.dir"), "fa rtl");
    // The entry script must have run and mounted the interface over the prerendered markup.
    EXPECT_EQ(evaluate("for (let i = 0; i < 200 && !document.querySelector('#app').__vue_app__; i++)"
                       "  await new Promise(resolve => setTimeout(resolve, 50));"
                       "return String(!!document.querySelector('#app').__vue_app__) + ' ' +"
                       "  document.querySelector('[data-testid=app-title]')?.textContent"),
              "true Quillmere");
    int width = 0, height = 0;
    gtk_window_get_size(main_.window, &width, &height);
    EXPECT_EQ(width, 420);
    EXPECT_EQ(height, 800);
}

}  // namespace
}  // namespace quillmere
