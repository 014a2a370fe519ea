/*
 * Implements the call bridge. make_bridge_key draws the per-run key, add fills the command table,
 * and dispatch runs checked_call's checks before passing the parsed arguments to the handler. Each
 * call's reply is wrapped in one shared PendingCall, held by every copy of the settle callback.
 * The reply therefore runs once: on the first settle, with the exception text if the handler
 * throws, or as a failure when the last copy is dropped unanswered.
 */
#include "core/bridge.hpp"

#include <sys/random.h>

#include <array>
#include <memory>
#include <utility>
#include <stdexcept>

namespace quillmere {

namespace {

using nlohmann::json;

/** Compares without stopping at the first difference, so timing tells nothing about the key. */
bool same_key(std::string_view given, std::string_view expected) {
    if (given.size() != expected.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}

Unexpected<CallError> fail(CallErrorKind kind, std::string message) { return unexpected(CallError{kind, std::move(message)}); }

/** One call waiting for its command: answers the page once, and fails the call if it is dropped unanswered. */
class PendingCall {
public:
    PendingCall(std::string name, ReplyTo reply) : name_(std::move(name)), reply_(std::move(reply)) {}
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;
    ~PendingCall() {
        // This runs when the last copy of settle is gone and reply_ is still set, meaning the
        // handler never answered.
        if (reply_) reply_(fail(CallErrorKind::failed, "command " + name_ + " ended without an answer"));
    }

    void settle(CommandResult result) {
        if (!reply_) return;
        // Clearing reply_ before calling it makes later settles and the destructor do nothing.
        ReplyTo reply = std::exchange(reply_, nullptr);
        if (!result) return reply(fail(CallErrorKind::failed, std::move(result.error())));
        // An indent of -1 gives compact text, and the replace handler turns invalid UTF-8 into
        // replacement characters instead of throwing.
        reply(result->dump(-1, ' ', false, json::error_handler_t::replace));
    }

private:
    std::string name_;
    ReplyTo reply_;
};

}  // namespace

std::string make_bridge_key() {
    std::array<unsigned char, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may return fewer bytes than asked, so the loop carries on from where it
        // stopped; an error throws rather than return a partly filled key.
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) throw std::runtime_error("no random numbers for the bridge key");
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string key;
    for (unsigned char byte : bytes) {
        // Each byte gives two hex digits, high nibble first, so 0x3c becomes "3c" and 16 bytes
        // give 32 characters.
        key.push_back(digits[byte >> 4]);
        key.push_back(digits[byte & 15]);
    }
    return key;
}

void Bridge::add(Command command) {
    // The name is copied out first because the command itself is moved into the map in the same
    // call.
    std::string name = command.name;
    commands_.insert_or_assign(std::move(name), std::move(command));
}

void Bridge::dispatch(std::string_view page_url, std::string_view message_json, ReplyTo reply) const {
    json args;
    auto command = checked_call(page_url, message_json, args);
    // A refused call is answered at once, and no handler runs.
    if (!command) return reply(unexpected(std::move(command.error())));

    // Every copy of `settle` shares one pending call: the first answer goes to
    // the page, later ones are dropped, and a call nobody answers fails.
    auto pending = std::make_shared<PendingCall>((*command)->name, std::move(reply));
    // Only exceptions derived from std::exception are caught here.
    try {
        (*command)->handler(args, [pending](CommandResult result) { pending->settle(std::move(result)); });
    } catch (const std::exception& error) {
        // A command that throws still settles the page's promise.
        pending->settle(unexpected("command " + (*command)->name + " failed: " + error.what()));
    }
}

Expected<const Command*, CallError> Bridge::checked_call(std::string_view page_url, std::string_view message_json,
                                                         json& args) const {
    // Without exceptions, unparsable text yields a discarded value, which is not an object, so it
    // takes the malformed branch below.
    const json message = json::parse(message_json, nullptr, /*allow_exceptions=*/false);
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string())
        return fail(CallErrorKind::malformed, "invalid call: expected a command name");

    // The key proves the call came through the top-frame script of this run;
    // the origin check keeps pages from anywhere else from using the bridge.
    const auto page = parse_url(page_url);
    const auto key = message.find("key");
    // A wrong key and a foreign origin share one message, so the reply does not say which check
    // failed.
    if (key == message.end() || !key->is_string() || !same_key(key->get_ref<const std::string&>(), settings_.key) ||
        !page || !same_origin(*page, settings_.own_origin))
        return fail(CallErrorKind::refused_sender, "command calls are only answered for the application's own pages");

    const std::string& name = message["cmd"].get_ref<const std::string&>();
    // Capability is checked before existence: an ungranted name reports not allowed whether or not
    // it exists, while a granted but unregistered one reports not found.
    if (!settings_.capability.allows(settings_.window_label, name))
        return fail(CallErrorKind::not_allowed, "command " + name + " is not allowed in window " + settings_.window_label);

    const auto command = commands_.find(name);
    if (command == commands_.end()) return fail(CallErrorKind::not_found, "command " + name + " not found");

    // A missing or null args becomes {}, so a command whose arguments are all optional can be
    // called without args.
    args = message.contains("args") ? message["args"] : json(nullptr);
    if (args.is_null()) args = json::object();
    if (!args.is_object())
        return fail(CallErrorKind::invalid_arguments, "invalid args for command " + name + ": expected an object");
    // Only declared arguments are checked and extra members pass through, so handlers can read
    // required members as strings; {"url": 5} for open_url is refused here.
    for (const Argument& argument : command->second.arguments) {
        const auto member = args.find(argument.name);
        const bool absent = member == args.end() || member->is_null();
        if (absent && argument.required)
            return fail(CallErrorKind::invalid_arguments,
                        "invalid args for command " + name + ": missing required key " + argument.name);
        if (!absent && !member->is_string())
            return fail(CallErrorKind::invalid_arguments,
                        "invalid args for command " + name + ": " + argument.name + " must be a string");
    }
    return &command->second;
}

}  // namespace quillmere
