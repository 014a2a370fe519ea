// The page-to-host call bridge: one table of commands and the checks every call
// passes before a handler runs, in this order: the sender (the per-start key
// and the window's own origin), the window's capability, the command's
// existence, then its arguments. Every call settles, exactly once, with a JSON
// value or a plain error string; a command may settle later, from the event
// loop, so nothing waits on the window's thread.
//
//   Bridge bridge(Bridge::Settings{own_origin, make_bridge_key(), main_window_capability(), "main"});
//   bridge.add({"open_url", {{"url"}}, handler});
//   bridge.dispatch(view_uri, message_json, [](Expected<std::string, CallError> reply) { ... });
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/capability.hpp"
#include "core/expected.hpp"
#include "core/url.hpp"

namespace quillmere {

/** A string member of a command's argument object. */
struct Argument {
    std::string name;
    bool required = true;  // optional members may also be null
};

using CommandResult = Expected<nlohmann::json, std::string>;
/** Settles a call; copies may be kept and called later, but only the first call counts. */
using Settle = std::function<void(CommandResult)>;
/** Runs a command; it calls `settle` now or later. A handler that drops `settle` unanswered fails the call. */
using CommandHandler = std::function<void(const nlohmann::json& args, Settle settle)>;

struct Command {
    std::string name;  // "open_url", or "plugin:<plugin>|<command>"
    std::vector<Argument> arguments;
    CommandHandler handler;
};

enum class CallErrorKind { malformed, refused_sender, not_allowed, not_found, invalid_arguments, failed };

struct CallError {
    CallErrorKind kind;
    std::string message;  // what the page's promise rejects with
};

/** The answer to one call: the result as JSON text, or the error. */
using CallReply = Expected<std::string, CallError>;
using ReplyTo = std::function<void(CallReply)>;

/** A fresh random key (32 hex digits) for the bridge of one run. */
std::string make_bridge_key();

class Bridge {
public:
    struct Settings {
        Url own_origin;           // calls are answered only while the window shows this origin
        std::string key;          // carried by the top-frame bridge script of this run
        Capability capability;    // commands the window may call
        std::string window_label;
    };

    explicit Bridge(Settings settings) : settings_(std::move(settings)) {}

    /** Adds a command; a later command with the same name replaces the earlier one. */
    void add(Command command);

    /**
     * Answers one call. `page_url` is what the window shows now; `message_json`
     * is {"cmd": name, "args": object or null, "key": text}. `reply` runs once
     * with the command's result as JSON text (null for commands without one):
     * at once for refused calls, whenever the command settles otherwise.
     */
    void dispatch(std::string_view page_url, std::string_view message_json, ReplyTo reply) const;

    const std::string& key() const { return settings_.key; }
    const Url& own_origin() const { return settings_.own_origin; }

private:
    /** The checks before a handler runs; on success `args` holds the argument object. */
    Expected<const Command*, CallError> checked_call(std::string_view page_url, std::string_view message_json,
                                                     nlohmann::json& args) const;

    Settings settings_;
    std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace quillmere
