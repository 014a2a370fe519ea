/*
 * Connects the core bridge to one WebKit content manager. The constructor injects the bridge
 * script, with this run's key put in, and every plugin page script. Both go into top frames only
 * and are limited to addresses under `page_scope`. It then registers a message handler that can
 * reply. `on_message` turns each message into JSON and hands it to the bridge's `dispatch`
 * together with the viewed page's address. It answers through a callback that may run later.
 * `attach` must be called for the address to be known; before that the page is passed as an empty
 * string.
 */
#include "gtk/bridge_channel.hpp"

#include <nlohmann/json.hpp>

#include <memory>

#include "gtk/page_files.hpp"

namespace quillmere {

namespace {

constexpr const char* channel_name = "quillmere";

// Replaces only the first "@BRIDGE_KEY@"; a source without it comes back unchanged.
std::string with_key(std::string_view source, const std::string& key) {
    std::string script(source);
    const std::string placeholder = "@BRIDGE_KEY@";
    if (const auto at = script.find(placeholder); at != std::string::npos) script.replace(at, placeholder.size(), key);
    return script;
}

void add_top_frame_script(WebKitUserContentManager* content, const std::string& source, const char* const* allow) {
    // Injection at document start lets the bridge exist before any of the page's own scripts run.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

/** What the bridge script receives: {"ok": true, "value": …} or {"ok": false, "error": "…"}. */
std::string reply_text(const CallReply& answer) {
    // The value is spliced in as raw text, so it must already be JSON: a value of `42` gives
    // {"ok":true,"value":42}. Error messages go through nlohmann with the replace handler, so
    // invalid UTF-8 is substituted rather than throwing.
    if (answer) return R"({"ok":true,"value":)" + *answer + "}";
    return nlohmann::json{{"ok", false}, {"error", answer.error().message}}.dump(-1, ' ', false,
                                                                                 nlohmann::json::error_handler_t::replace);
}

}  // namespace

BridgeChannel::BridgeChannel(Application& app, WebKitUserContentManager* content, const std::string& page_scope)
    : app_(app), content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content))) {
    // Scripts go only into the top frame of our own pages: a remote page or a
    // sub-frame never sees the bridge or its key.
    const std::string pattern = page_scope + "/*";
    const char* const allow[] = {pattern.c_str(), nullptr};
    add_top_frame_script(content, with_key(bridge_script_source(), app.bridge().key()), allow);
    for (const std::string& script : app.page_scripts()) add_top_frame_script(content, script, allow);

    // A null world name registers the handler in the default script world, where the injected
    // scripts run.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, channel_name, nullptr);
    // The "::quillmere" detail limits the signal to this channel's messages; the id is kept so the
    // destructor can disconnect it.
    handler_id_ = g_signal_connect(content, "script-message-with-reply-received::quillmere",
                                   G_CALLBACK(&BridgeChannel::on_message), this);
}

BridgeChannel::~BridgeChannel() {
    // The handler is disconnected before unregistering, so no message can reach this object while
    // it is being destroyed.
    g_signal_handler_disconnect(content_.get(), handler_id_);
    webkit_user_content_manager_unregister_script_message_handler(content_.get(), channel_name);
}

gboolean BridgeChannel::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                   gpointer data) {
    auto* self = static_cast<BridgeChannel*>(data);
    // `jsc_value_to_json` can return null; the bridge then receives an empty string.
    GCharPtr message_json(jsc_value_to_json(message, 0));
    // Before `attach` there is no view, and calls are dispatched with an empty page address.
    const char* page = self->view_ ? webkit_web_view_get_uri(self->view_) : nullptr;

    // The reply may come after this handler returned (a launcher still
    // running), so it keeps its own references to the reply and its context.
    auto pending = std::shared_ptr<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply),
                                                             webkit_script_message_reply_unref);
    auto context = std::shared_ptr<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))), g_object_unref);
    self->app_.bridge().dispatch(page ? page : "", message_json ? message_json.get() : "",
                                 [pending, context](CallReply answer) {
                                     const std::string reply_json = reply_text(answer);
                                     GObjectPtr<JSCValue> value(jsc_value_new_from_json(context.get(), reply_json.c_str()));
                                     webkit_script_message_reply_return_value(pending.get(), value.get());
                                 });
    // TRUE tells WebKit the reply will be given, here by the callback, possibly after this handler
    // returned.
    return TRUE;
}

}  // namespace quillmere
