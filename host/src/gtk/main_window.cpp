/*
 * Builds a web context whose persistent data and cache live in per-application folders under the
 * user's data and cache directories. The asset scheme is registered on that context.
 * `create_main_window` puts a single web view on such a context into a plain top-level window,
 * blocks file-URL access, loads the start address and shows the window. It returns the window and
 * view to the caller; no bridge, menu or signal handlers are attached here.
 */
#include "gtk/main_window.hpp"

#include "gtk/asset_scheme.hpp"

namespace quillmere {

namespace {

// Appends the bundle identifier to `base`; for a base "/home/u/.local/share" the result is that
// directory plus "/" plus the identifier.
std::string app_directory(const char* base) {
    gchar* path = g_build_filename(base, std::string(bundle_identifier).c_str(), nullptr);
    std::string result(path);
    // `g_build_filename` returns newly allocated memory, freed once the string is copied.
    g_free(path);
    return result;
}

WebKitWebContext* create_web_context(const AssetTable& assets) {
    // Fixed data folders keep local storage (tokens, preferences, cart) across runs.
    const std::string data_dir = web_data_directory();
    // The cache folder uses the same per-application name under the user's cache directory.
    const std::string cache_dir = app_directory(g_get_user_cache_dir());
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
    // The context keeps its own reference to the data manager, so ours is released.
    g_object_unref(data_manager);
    register_asset_scheme(context, assets);
    return context;
}

}  // namespace

// The same folder `create_web_context` gives the data manager, so callers see where local storage
// lives.
std::string web_data_directory() { return app_directory(g_get_user_data_dir()); }

MainWindow create_main_window(const AssetTable& assets, const WindowOptions& options,
                              const std::string& start_url) {
    WebKitWebContext* context = create_web_context(assets);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    g_object_unref(context);  // the view keeps its own reference

    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);

    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, std::string(options.title).c_str());
    gtk_window_set_default_size(window, options.width, options.height);
    // The options' label becomes the widget name of the window.
    gtk_widget_set_name(GTK_WIDGET(window), std::string(options.label).c_str());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    webkit_web_view_load_uri(view, start_url.c_str());
    gtk_widget_show_all(GTK_WIDGET(window));
    gtk_window_present(window);
    // The window owns the view through the container; the caller receives both pointers.
    return {window, view};
}

}  // namespace quillmere
