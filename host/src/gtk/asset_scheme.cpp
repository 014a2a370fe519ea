/*
 * Serves the asset scheme to a WebKit web context from a copy of an asset table that the context
 * owns and deletes. For each request, `answer_request` resolves the path in the table. A found
 * asset is answered with status 200, its bytes and its content type; anything else gets an empty
 * plain-text 404. Registration also marks the scheme as secure and CORS-enabled in the context's
 * security manager.
 */
#include "gtk/asset_scheme.hpp"

#include <string>

#include "core/app_identity.hpp"
#include "core/asset_origin.hpp"

namespace quillmere {

namespace {

void answer_request(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto& table = *static_cast<const AssetTable*>(user_data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A request without a path is looked up as "/".
    auto asset = resolve_asset(table, path ? path : "/");

    GInputStream* stream = nullptr;
    gint64 length = 0;
    if (asset) {
        // The body moves into a heap vector; the GBytes below owns it and deletes it through the
        // free function once the last reference is gone.
        auto* body = new std::vector<unsigned char>(std::move(asset->body));
        length = static_cast<gint64>(body->size());
        GBytes* bytes = g_bytes_new_with_free_func(
            body->data(), body->size(),
            [](gpointer owned) { delete static_cast<std::vector<unsigned char>*>(owned); }, body);
        stream = g_memory_input_stream_new_from_bytes(bytes);
        // The stream holds its own reference to the bytes, so ours can be dropped at once.
        g_bytes_unref(bytes);
    } else {
        // A missing asset gets an empty stream with length 0.
        stream = g_memory_input_stream_new();
    }

    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    webkit_uri_scheme_response_set_status(response, asset ? 200 : 404, asset ? "OK" : "Not Found");
    webkit_uri_scheme_response_set_content_type(
        response, asset ? asset->content_type.c_str() : "text/plain; charset=utf-8");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    // The response and stream references taken here are released after `finish_with_response`,
    // which keeps what it still needs.
    g_object_unref(stream);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const AssetTable& table) {
    const std::string scheme(asset_scheme);
    // The table is a small view of static data; the context keeps its own copy.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_request, new AssetTable(table),
                                           [](gpointer copy) { delete static_cast<AssetTable*>(copy); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Without these two registrations the scheme's pages would not count as secure contexts and
    // could not make cross-origin requests.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace quillmere
