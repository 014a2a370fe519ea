// Wires the core bridge to the web view: the top-frame bridge script with this
// run's key, the plugins' page scripts, and the script message handler that
// answers every call with {"ok": true, "value": …} or {"ok": false, "error": "…"}.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/application.hpp"
#include "gtk/gobject_ptr.hpp"

namespace quillmere {

class BridgeChannel {
public:
    /** Adds the scripts and the message handler to `content`; `page_scope` ("scheme://host") limits the scripts to our pages. */
    BridgeChannel(Application& app, WebKitUserContentManager* content, const std::string& page_scope);
    ~BridgeChannel();
    BridgeChannel(const BridgeChannel&) = delete;
    BridgeChannel& operator=(const BridgeChannel&) = delete;

    /** The view whose current address decides whether calls are answered. */
    void attach(WebKitWebView* view) { view_ = view; }

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self);

    Application& app_;
    GObjectPtr<WebKitUserContentManager> content_;
    WebKitWebView* view_ = nullptr;
    gulong handler_id_ = 0;
};

}  // namespace quillmere
