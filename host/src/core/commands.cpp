/*
 * Builds the host's own commands. open_url hands its argument to the shell launcher and settles
 * with null or the launch error. save_text_file checks the text's size, refuses a second dialog,
 * cleans the file name and MIME type, asks the SaveDialog for a destination and writes the text
 * there. A dialog_open flag shared by all calls of one built command allows one dialog at a time.
 */
#include "core/commands.hpp"

#include <utility>

#include "core/open_url.hpp"

namespace quillmere {

namespace {

/** Marks a save dialog open for as long as any copy of its answer callback lives, or until it answered. */
class OpenDialog {
public:
    // Opening sets the shared flag; close or destruction clears it once, whichever comes first.
    explicit OpenDialog(std::shared_ptr<bool> open) : open_(std::move(open)) { *open_ = true; }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;
    ~OpenDialog() { close(); }
    void close() {
        // Without the exchange, a destructor running after close could clear a flag that a newer
        // dialog has since set.
        if (!std::exchange(closed_, true)) *open_ = false;
    }

private:
    std::shared_ptr<bool> open_;
    bool closed_ = false;
};

}  // namespace

CommandResult settled_null(const LaunchResult& launched) {
    if (!launched) return unexpected(launched.error());
    return nlohmann::json(nullptr);
}

Command open_url_command(std::shared_ptr<Launcher> launcher) {
    return {"open_url", {{"url"}}, [launcher](const nlohmann::json& args, Settle settle) {
                // checked_call has already verified that url is present and a string, so get_ref
                // cannot throw here.
                open_url_with_shell(args["url"].get_ref<const std::string&>(), *launcher,
                                    [settle = std::move(settle)](LaunchResult opened) { settle(settled_null(opened)); });
            }};
}

Command save_text_file_command(std::shared_ptr<SaveDialog> dialog) {
    auto dialog_open = std::make_shared<bool>(false);
    return {"save_text_file",
            {{"suggested_name"}, {"text"}, {"mime_type", false}},
            [dialog, dialog_open](const nlohmann::json& args, Settle settle) {
                const auto& text = args["text"].get_ref<const std::string&>();
                if (text.size() > max_saved_text_bytes)
                    return settle(unexpected(std::string("the text is too large to save (at most 16 MiB)")));
                // A second dialog over the first would leave the user two places to answer.
                if (*dialog_open) return settle(unexpected(std::string("a save dialog is already open")));

                const auto mime = args.find("mime_type");
                const std::string mime_type =
                    checked_mime_type(mime != args.end() && mime->is_string() ? mime->get_ref<const std::string&>() : "");
                const SaveRequest request{safe_file_name(args["suggested_name"].get_ref<const std::string&>(), mime_type),
                                          mime_type};
                // If the dialog drops its callback unanswered, the destructor of OpenDialog still
                // clears the flag, and the dropped settle fails the call.
                auto open = std::make_shared<OpenDialog>(dialog_open);
                auto content = std::make_shared<const std::string>(text);  // one copy, however often the callback is
                dialog->choose(request, [open, content, settle](SaveChoice choice) {
                    // The flag is cleared as soon as the dialog answers, before any writing.
                    open->close();
                    if (!choice) return settle(unexpected(std::move(choice.error())));
                    // A successful choice with no destination means the user cancelled, which
                    // reaches the page as {"cancelled": true} rather than as an error.
                    if (!*choice) return settle(nlohmann::json{{"cancelled", true}});
                    auto written = write_file_replacing(**choice, *content);
                    if (!written) return settle(unexpected(std::move(written.error())));
                    settle(nlohmann::json(nullptr));
                });
            }};
}

}  // namespace quillmere
