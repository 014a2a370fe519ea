/*
 * Builds the WebKit context for the window: website data and cache go in per-application folders
 * under the XDG data and cache directories, cookies go in an SQLite file in the data folder, and
 * the asset scheme is answered from the table.
 */
#include "gtk/web_context.hpp"

#include "core/app_identity.hpp"
#include "gtk/asset_scheme.hpp"

namespace quillmere {

namespace {

// Joins the base folder and the bundle identifier into one path, used for both the data and the
// cache folder.
std::string app_directory(const char* base) {
    GCharPtr path(g_build_filename(base, std::string(bundle_identifier).c_str(), nullptr));
    return path.get();
}

}  // namespace

std::string web_data_directory() { return app_directory(g_get_user_data_dir()); }

GObjectPtr<WebKitWebContext> create_web_context(const AssetTable& assets) {
    // Fixed folders keep local storage (tokens, preferences, cart) across runs.
    const std::string data_dir = web_data_directory();
    const std::string cache_dir = app_directory(g_get_user_cache_dir());
    GObjectPtr<WebKitWebsiteDataManager> data_manager(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
        WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.c_str(), "base-cache-directory",
        cache_dir.c_str(), nullptr)));
    GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data_manager.get()));

    // The cookie file lives in the same data folder as the rest of the website data, so it
    // persists with it across runs.
    GCharPtr cookies(g_build_filename(data_dir.c_str(), "cookies.sqlite", nullptr));
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context.get()), cookies.get(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    // The scheme is registered on the context here, before any view is made from it, so the start
    // page can load from the asset origin.
    register_asset_scheme(context.get(), assets);
    return context;
}

}  // namespace quillmere
