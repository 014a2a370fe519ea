// The application's one window: a GTK window with the (optional) standard
// menu and the web view showing the interface. It wires the bridge, the
// plugins' navigation hooks, persistent storage and the crash page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app_identity.hpp"
#include "core/application.hpp"
#include "core/asset_table.hpp"
#include "gtk/bridge_channel.hpp"
#include "gtk/gobject_ptr.hpp"

namespace quillmere {

struct HostConfig {
    const AssetTable* assets = nullptr;
    std::string start_url;     // the built-in entry page, or the development server
    WindowOptions options;
    bool developer_tools = false;  // the web inspector, for development builds only
    // Off by default: measured under X without a GPU it cut start-up by a third
    // and memory by a fifth (bench/README.md, "Host"), and the interface needs
    // no GPU features.
    bool hardware_acceleration = false;
};

class HostWindow {
public:
    /** Creates, shows and starts loading the window. GTK must be initialised. */
    static Expected<std::unique_ptr<HostWindow>, std::string> open(Application& app, const HostConfig& config);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    /** The GTK window; nullptr once it has been closed. */
    GtkWindow* window() const { return window_; }
    WebKitWebView* view() const { return view_.get(); }

private:
    HostWindow(Application& app, const HostConfig& config);
    void connect(gpointer instance, const char* signal, GCallback callback);

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer);
    static void on_destroy(GtkWidget*, gpointer);

    Application& app_;
    HostConfig config_;
    GObjectPtr<WebKitUserContentManager> content_;
    std::unique_ptr<BridgeChannel> bridge_;
    GObjectPtr<WebKitWebView> view_;  // our own reference, so signals can be disconnected safely
    GtkWindow* window_ = nullptr;
    std::string shown_uri_;  // the last page committed, to come back to after a crash
    std::vector<std::pair<gpointer, gulong>> handlers_;
};

/** "scheme://host" of an address: the pages that get the bridge and plugin scripts. */
std::string script_scope_of(const std::string& address);

}  // namespace quillmere
