#include "gtk/host_window.hpp"

#include "core/url.hpp"
#include "gtk/app_menu.hpp"
#include "gtk/page_files.hpp"
#include "gtk/web_context.hpp"

namespace quillmere {

std::string script_scope_of(const std::string& address) {
    // Script patterns have no port; the bridge itself compares the port too.
    const auto url = parse_url(address);
    if (!url) return address;
    return url->scheme + "://" + url->host;
}

namespace {

/**
 * The application's icon from the built-in files, when the interface ships one,
 * in the sizes window managers and task bars ask for. A single large image
 * would not fit the X property that carries the icons, and GDK would drop it.
 */
void set_icon_from_assets(GtkWindow* window, const AssetTable& assets) {
    const auto png = assets.find("/logo-icon.png");
    if (!png) return;
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    const bool written = gdk_pixbuf_loader_write(loader.get(), png->data(), png->size(), nullptr);
    const bool decoded = gdk_pixbuf_loader_close(loader.get(), nullptr) && written;  // always closed
    GdkPixbuf* icon = decoded ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    if (!icon) return;
    GList* sizes = nullptr;
    for (int size : {16, 24, 32, 48, 64, 128})
        if (GdkPixbuf* scaled = gdk_pixbuf_scale_simple(icon, size, size, GDK_INTERP_HYPER))
            sizes = g_list_append(sizes, scaled);
    gtk_window_set_icon_list(window, sizes);
    g_list_free_full(sizes, g_object_unref);
}

}  // namespace

Expected<std::unique_ptr<HostWindow>, std::string> HostWindow::open(Application& app, const HostConfig& config) {
    if (!config.assets) return unexpected(std::string("no built-in assets"));
    std::unique_ptr<HostWindow> host(new HostWindow(app, config));
    if (!host->view_ || !host->window_) return unexpected(std::string("the window or its web view could not be created"));
    return host;
}

HostWindow::HostWindow(Application& app, const HostConfig& config)
    : app_(app), config_(config), content_(webkit_user_content_manager_new()) {
    bridge_ = std::make_unique<BridgeChannel>(app, content_.get(), script_scope_of(config.start_url));

    GObjectPtr<WebKitWebContext> context = create_web_context(*config.assets);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                              "user-content-manager", content_.get(), nullptr));
    view_.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
    bridge_->attach(view);

    // The window reads only the built-in files and network addresses.
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, config.developer_tools);
    // WebKit's own agent names the system ("X11; Linux x86_64"); our name and
    // version at its end tell the interface and the service it is this window.
    webkit_settings_set_user_agent_with_application_details(settings, std::string(product_name).c_str(),
                                                            std::string(app_version).c_str());
    webkit_settings_set_hardware_acceleration_policy(settings, config.hardware_acceleration
                                                                   ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                                   : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, std::string(config.options.title).c_str());
    gtk_window_set_role(window_, std::string(config.options.label).c_str());
    gtk_window_set_default_size(window_, config.options.width, config.options.height);
    gtk_window_set_resizable(window_, config.options.resizable);
    set_icon_from_assets(window_, *config.assets);

    GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (const auto* menu = app.state().get<InstalledMenu>()) {
        // Without a menu bar the window still works; a failure here is not fatal.
        if (GtkWidget* bar = create_menu_bar(*menu, window_, view)) gtk_box_pack_start(GTK_BOX(layout), bar, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(layout), GTK_WIDGET(view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), layout);

    connect(view, "decide-policy", G_CALLBACK(on_decide_policy));
    connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated));
    connect(view, "load-changed", G_CALLBACK(on_load_changed));
    connect(window_, "destroy", G_CALLBACK(on_destroy));

    // A fast pen sends more positions than frames; compressed motion would drop
    // most of them before the page sees them, and strokes would come out jagged.
    gtk_widget_realize(GTK_WIDGET(window_));
    gdk_window_set_event_compression(gtk_widget_get_window(GTK_WIDGET(window_)), FALSE);

    webkit_web_view_load_uri(view, config.start_url.c_str());
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_window_present(window_);
    if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(view))) gdk_window_set_event_compression(surface, FALSE);
}

HostWindow::~HostWindow() {
    for (auto [instance, id] : handlers_)
        if (instance == view_.get() || (window_ && instance == window_)) g_signal_handler_disconnect(instance, id);
    if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

void HostWindow::connect(gpointer instance, const char* signal, GCallback callback) {
    handlers_.emplace_back(instance, g_signal_connect(instance, signal, callback, this));
}

gboolean HostWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer data) {
    auto* self = static_cast<HostWindow*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const Url address = parse_url(uri ? uri : "").value_or(Url{});

    // The window has no file scope: it never shows local files.
    bool allowed = address.scheme != "file" && self->app_.allow_navigation(address);
    // Requests for new windows are never granted; outside addresses among them
    // have already been handed to the system browser by the guard.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) allowed = false;
    if (allowed) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void HostWindow::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
    // Instead of a blank window, a short page whose button reloads what was shown.
    auto* self = static_cast<HostWindow*>(data);
    const std::string& uri = self->shown_uri_.empty() ? self->config_.start_url : self->shown_uri_;
    std::string page(crash_page_source());
    const std::string placeholder = "@RELOAD_URL@";
    GCharPtr escaped(g_markup_escape_text(uri.c_str(), -1));
    if (const auto at = page.find(placeholder); at != std::string::npos) page.replace(at, placeholder.size(), escaped.get());
    webkit_web_view_load_alternate_html(view, page.c_str(), uri.c_str(), nullptr);
}

void HostWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    const char* uri = webkit_web_view_get_uri(view);
    if (uri && std::string_view(uri) != "about:blank") static_cast<HostWindow*>(data)->shown_uri_ = uri;
}

void HostWindow::on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<HostWindow*>(data);
    std::erase_if(self->handlers_, [self](const auto& handler) { return handler.first == self->window_; });
    self->window_ = nullptr;
}

}  // namespace quillmere
