/*
 * Tests the save path piece by piece and then whole: safe_file_name and checked_mime_type shape
 * what the dialog is shown, write_file_replacing puts text on disk, and save_text_file_command
 * ties them together behind a Bridge. TempFolder gives each test its own directory, and
 * FakeSaveDialog plays the user, answering at once or only on finish(). Replies come through a
 * callback into a shared optional, so a test can tell whether a call has been answered yet.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "core/app_identity.hpp"
#include "core/commands.hpp"
#include "core/fake_save_dialog.hpp"
#include "core/save_file.hpp"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

/** A fresh folder, removed with everything in it at the end. */
struct TempFolder {
    TempFolder() {
        // mkdtemp rewrites the six X's inside this buffer and creates the folder under that unique
        // name, so concurrent tests never share one.
        std::string pattern = (fs::temp_directory_path() / "quillmere-save-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    // remove_all also deletes whatever a test left inside.
    ~TempFolder() { fs::remove_all(path); }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(path)) found.push_back(entry.path().filename().string());
        // Sorted so comparisons with expected name lists do not depend on directory order.
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path path;
};

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Binary mode with istreambuf_iterator keeps every byte, embedded NULs included, so contents
    // compare exactly.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::perms permissions(const fs::path& file) { return fs::status(file).permissions(); }

TEST(SafeFileName, KeepsPlainNamesAndFallsBackForAnythingThatIsNotOne) {
    const std::string persian = "یادداشت‌های من.md";
    struct Case {
        std::string suggested;
        std::string mime_type;
        std::string name;
    };
    // Surrounding whitespace, Unicode spaces too, is trimmed; a path separator, control character
    // or invalid UTF-8 gives "Untitled" plus an extension chosen by the MIME type; leading dots
    // and spaces are stripped, and a name of dots only falls back; ':' and '?' are kept.
    for (const Case& c : std::initializer_list<Case>{
             {persian, "text/markdown", persian},
             {"  Endodontics: notes?.md\u00a0\t", "text/markdown", "Endodontics: notes?.md"},
             {"", "text/markdown", "Untitled.md"},
             {" \u3000 ", "text/plain", "Untitled.txt"},
             {"../notes.md", "text/markdown", "Untitled.md"},
             {"books/notes.md", "text/markdown", "Untitled.md"},
             {"/etc/passwd", "text/plain", "Untitled.txt"},
             {"books\\notes.md", "text/markdown", "Untitled.md"},
             {std::string("notes\0.md", 9), "text/markdown", "Untitled.md"},
             {"notes\n.md", "text/markdown", "Untitled.md"},
             {"notes\x7f.md", "text/markdown", "Untitled.md"},
             {"notes\u0085.md", "text/markdown", "Untitled.md"},
             {".bashrc", "text/plain", "bashrc"},
             {".NET in the clinic.md", "text/markdown", "NET in the clinic.md"},
             {". . notes.md", "text/markdown", "notes.md"},
             {".", "text/plain", "Untitled.txt"},
             {"..", "application/json", "Untitled.json"},
             {" .. ", "text/plain", "Untitled.txt"},
             {"notes\xff.md", "text/markdown", "Untitled.md"},
             {"notes\xc0\xaf.md", "text/markdown", "Untitled.md"},      // "/" written too long
             {"notes\xed\xa0\x80.md", "text/markdown", "Untitled.md"},  // a lone surrogate
             {"notes\xd8", "text/csv", "Untitled.csv"},                 // cut inside a character
         }) {
        EXPECT_EQ(safe_file_name(c.suggested, c.mime_type), c.name) << c.suggested;
    }
}

TEST(SafeFileName, ShortensLongNamesBeforeTheExtensionOnACharacterBoundary) {
    struct Case {
        std::string suggested;
        std::string name;
    };
    // Two bytes per letter lets the cases show that shortening never splits a character.
    const std::string be = "ب";  // two bytes
    auto repeat = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += text;
        return out;
    };
    // The limit is 255 bytes. 300 a's plus ".md" keep 252 a's; 200 two-byte letters keep 252 bytes
    // = 126 letters; with a leading "x" only 251 bytes remain, so 125 letters fit and the odd byte
    // is dropped. An overlong suffix is not treated as an extension. 250 a's, five spaces and
    // "b.md" cut to 252 bytes end in two spaces, which are trimmed.
    for (const Case& c : std::initializer_list<Case>{
             {std::string(255, 'a'), std::string(255, 'a')},
             {std::string(300, 'a') + ".md", std::string(252, 'a') + ".md"},
             {repeat(be, 200) + ".md", repeat(be, 126) + ".md"},
             {"x" + repeat(be, 200) + ".md", "x" + repeat(be, 125) + ".md"},
             {std::string(300, 'a') + ".not-an-extension-at-all", std::string(255, 'a')},
             {std::string(250, 'a') + "     b.md", std::string(250, 'a') + ".md"},
         }) {
        const std::string name = safe_file_name(c.suggested, "text/markdown");
        EXPECT_EQ(name, c.name) << c.suggested.substr(0, 20) << "…";
        EXPECT_LE(name.size(), max_file_name_bytes);
    }
}

TEST(CheckedMimeType, AcceptsOnlyAPlainTypeAndSubtype) {
    struct Case {
        std::string given;
        std::string checked;
    };
    // Case is folded to lower; a type and subtype of letters, digits and signs like '+', '-', '.'
    // pass; parameters, spaces, a newline, a second slash, an empty half, a dot-led subtype or a
    // 128-byte subtype give text/plain.
    for (const Case& c : std::initializer_list<Case>{
             {"text/markdown", "text/markdown"},
             {"Text/Markdown", "text/markdown"},
             {"text/x-c++src", "text/x-c++src"},
             {"application/vnd.oasis.opendocument.text", "application/vnd.oasis.opendocument.text"},
             {"", "text/plain"},
             {"markdown", "text/plain"},
             {"text/", "text/plain"},
             {"/markdown", "text/plain"},
             {"text/markdown; charset=utf-8", "text/plain"},
             {"text/mark down", "text/plain"},
             {"text/markdown\n", "text/plain"},
             {"text/.hidden", "text/plain"},
             {"a/b/c", "text/plain"},
             {"text/" + std::string(128, 'x'), "text/plain"},
         }) {
        EXPECT_EQ(checked_mime_type(c.given), c.checked) << c.given;
    }
}

TEST(WriteFileReplacing, WritesTheWholeTextAndLeavesNothingElseBehind) {
    TempFolder folder;
    // Multibyte text, a NUL byte and 3 MiB show a write that stops at a NUL or after a partial
    // buffer.
    const std::string text = std::string("# آناتومی\n") + '\0' + std::string(3 * 1024 * 1024, 'x');
    ASSERT_TRUE(write_file_replacing((folder.path / "Notes.md").string(), text));
    EXPECT_EQ(read(folder.path / "Notes.md"), text);
    // Only the target may remain: no temporary file is left beside it.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"Notes.md"});

    // The umask can only be read by setting it, so it is set to 0 and restored at once; a new file
    // must get 0666 minus the mask, e.g. 0644 under 022.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(static_cast<mode_t>(permissions(folder.path / "Notes.md")), 0666 & ~mask);
}

TEST(WriteFileReplacing, ReplacesAnExistingFileWholeAndKeepsItsPermissions) {
    TempFolder folder;
    const fs::path target = folder.path / "Notes.md";
    std::ofstream(target) << std::string(10'000, 'o');
    // An uncommon mode (0640) so keeping the old permissions is distinguishable from applying the
    // umask.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // The new text is far shorter than the old 10 000 bytes, so any leftover old bytes would show.
    ASSERT_TRUE(write_file_replacing(target.string(), "new"));
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(permissions(target), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"Notes.md"});
}

TEST(WriteFileReplacing, AFailureNamesThePlaceAndLeavesEverythingAsItWas) {
    TempFolder folder;
    // The last step fails: a folder cannot be replaced by a file.
    const fs::path taken = folder.path / "Notes.md";
    fs::create_directory(taken);
    std::ofstream(taken / "inside.txt") << "kept";
    auto written = write_file_replacing(taken.string(), "new");
    ASSERT_FALSE(written);
    // Only the prefix is fixed: what follows the colon is the system's error text.
    EXPECT_TRUE(written.error().starts_with("could not save " + taken.string() + ": ")) << written.error();
    // The directory and its content stay as they were, with no temporary file beside them.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"Notes.md"});
    EXPECT_EQ(read(taken / "inside.txt"), "kept");

    struct Case {
        std::string path;
        std::string error;
    };
    const std::string missing = (folder.path / "missing" / "Notes.md").string();
    // A missing parent yields the errno text; a relative path and "/" are refused with fixed
    // wording.
    for (const Case& c : std::initializer_list<Case>{
             {missing, "could not save " + missing + ": No such file or directory"},
             {"Notes.md", "could not save Notes.md: not an absolute file path"},
             {"/", "could not save /: not an absolute file path"},
         }) {
        auto result = write_file_replacing(c.path, "new");
        ASSERT_FALSE(result) << c.path;
        EXPECT_EQ(result.error(), c.error);
    }
    // The relative name must not have created a file in the working directory.
    EXPECT_FALSE(fs::exists("Notes.md"));
}

/** `save_text_file` behind the bridge of window "main", with a dialog the test answers. */
class SaveTextFileTest : public ::testing::Test {
protected:
    // The command shares ownership of the dialog, so the test keeps steering it after registering.
    void SetUp() override { bridge_.add(save_text_file_command(dialog_)); }

    /** Sends a call from the window's own page; the reply, once it came. */
    std::shared_ptr<std::optional<CallReply>> send(json args, const Bridge& bridge) {
        // Shared so the callback can still write after send returns; empty means no answer yet, as
        // while a dialog is held.
        auto reply = std::make_shared<std::optional<CallReply>>();
        bridge.dispatch("quillmere://localhost/notes", json{{"cmd", "save_text_file"}, {"args", std::move(args)}, {"key", "k3y"}}.dump(),
                        [reply](CallReply answer) {
                            // Catches a command that replies more than once.
                            EXPECT_FALSE(*reply) << "answered twice";
                            *reply = std::move(answer);
                        });
        return reply;
    }
    std::shared_ptr<std::optional<CallReply>> send(json args) { return send(std::move(args), bridge_); }

    /** A call the dialog answers at once: its result's JSON, or its rejection text. */
    std::string call(json args) {
        auto reply = send(std::move(args));
        // Returned while a held dialog leaves the call unanswered.
        if (!*reply) return "no answer";
        // A success gives its JSON text, e.g. "null" after writing or {"cancelled":true}; a
        // rejection gives only its message.
        return **reply ? (*reply)->value() : (*reply)->error().message;
    }

    // A nullopt type leaves the key out entirely, to test the default.
    static json args(std::string name, std::string text, std::optional<std::string> mime_type = "text/markdown") {
        json result{{"suggested_name", std::move(name)}, {"text", std::move(text)}};
        if (mime_type) result["mime_type"] = *mime_type;
        return result;
    }

    // The label "main" is what the last test's "reader" window differs in, and only "main" may
    // call the command.
    Bridge bridge_{Bridge::Settings{*parse_url(asset_entry_url), "k3y", main_window_capability(), "main"}};
    std::shared_ptr<testing::FakeSaveDialog> dialog_ = std::make_shared<testing::FakeSaveDialog>();
    TempFolder folder_;
};

TEST_F(SaveTextFileTest, WritesWhereTheUserChoseAndAnswersNull) {
    const fs::path chosen = folder_.path / "Endo.md";
    dialog_->answer = SaveChoice(std::optional<std::string>(chosen.string()));
    // Name and type go in padded and mixed-case; the dialog must see them cleaned, and a
    // successful write answers JSON null.
    EXPECT_EQ(call(args(" Endo.md ", "# اندو\n- Rubber dam first\n", "Text/Markdown")), "null");
    EXPECT_EQ(read(chosen), "# اندو\n- Rubber dam first\n");
    ASSERT_EQ(dialog_->requests.size(), 1u);
    EXPECT_EQ(dialog_->requests[0].file_name, "Endo.md");
    EXPECT_EQ(dialog_->requests[0].mime_type, "text/markdown");

    // The page cannot steer the dialog to another folder, and the type may be left out.
    EXPECT_EQ(call(args("../../.config/autostart/x.desktop", "again", std::nullopt)), "null");
    EXPECT_EQ(read(chosen), "again");
    // The path-like suggestion falls back to Untitled, and the missing type becomes text/plain,
    // hence ".txt".
    EXPECT_EQ(dialog_->requests[1].file_name, "Untitled.txt");
    EXPECT_EQ(dialog_->requests[1].mime_type, "text/plain");
    // The dialog's chosen path, not the suggestion, decides where the text is written.
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"Endo.md"});
}

TEST_F(SaveTextFileTest, ACancelledDialogAnswersCancelledAndWritesNothing) {
    // The default answer is nullopt, a cancel, which is a success carrying {"cancelled":true}, not
    // a rejection.
    EXPECT_EQ(call(args("Endo.md", "text")), R"({"cancelled":true})");
    EXPECT_EQ(dialog_->requests.size(), 1u);
    EXPECT_TRUE(folder_.names().empty());
}

TEST_F(SaveTextFileTest, RejectsWithTheFailuresText) {
    // A failing dialog rejects the call with exactly its text.
    dialog_->answer = unexpected(std::string("the chosen place is not a local file"));
    EXPECT_EQ(call(args("Endo.md", "text")), "the chosen place is not a local file");

    const std::string missing = (folder_.path / "gone" / "Endo.md").string();
    dialog_->answer = SaveChoice(std::optional<std::string>(missing));
    // A write failure passes write_file_replacing's message through unchanged.
    EXPECT_EQ(call(args("Endo.md", "text")), "could not save " + missing + ": No such file or directory");
    EXPECT_TRUE(folder_.names().empty());
}

TEST_F(SaveTextFileTest, RefusesATextOverTheLimitBeforeAnyDialog) {
    // Exactly max_saved_text_bytes still opens the dialog; one byte more is refused before it, so
    // only one request is recorded.
    EXPECT_EQ(call(args("Big.md", std::string(max_saved_text_bytes, 'x'))), R"({"cancelled":true})");
    EXPECT_EQ(call(args("Big.md", std::string(max_saved_text_bytes + 1, 'x'))),
              "the text is too large to save (at most 16 MiB)");
    EXPECT_EQ(dialog_->requests.size(), 1u);
}

TEST_F(SaveTextFileTest, OpensOneDialogAtATime) {
    dialog_->hold = true;
    auto first = send(args("One.md", "1"));
    EXPECT_FALSE(*first);
    // A second call while one dialog is held is rejected at once without a new request.
    EXPECT_EQ(call(args("Two.md", "2")), "a save dialog is already open");

    // finish answers the first call with the default cancel, which frees the way.
    dialog_->finish();
    ASSERT_TRUE(*first);
    EXPECT_EQ((*first)->value(), R"({"cancelled":true})");

    // A dialog closed without any answer fails its call and frees the way for the next.
    auto dropped = send(args("Three.md", "3"));
    // drop discards the stored callback unanswered; the bridge is expected to reject the call
    // then.
    dialog_->drop();
    ASSERT_TRUE(*dropped);
    EXPECT_EQ((*dropped)->error().message, "command save_text_file ended without an answer");
    auto next = send(args("Four.md", "4"));
    // Four's dialog is held, so no reply yet; three requests show Two never reached the dialog.
    EXPECT_FALSE(*next) << "refused while no dialog is open";
    EXPECT_EQ(dialog_->requests.size(), 3u);
}

TEST_F(SaveTextFileTest, ArgumentErrorsAndOtherWindowsNeverOpenTheDialog) {
    // Missing fields or a wrong JSON type for any field, mime_type included, must give
    // invalid_arguments.
    for (const json& bad : {json{{"text", "t"}}, json{{"suggested_name", "a.md"}}, json{{"suggested_name", 1}, {"text", "t"}},
                            json{{"suggested_name", "a.md"}, {"text", json::array()}},
                            json{{"suggested_name", "a.md"}, {"text", "t"}, {"mime_type", 7}}}) {
        auto reply = send(bad);
        ASSERT_TRUE(*reply && !**reply) << bad;
        EXPECT_EQ((*reply)->error().kind, CallErrorKind::invalid_arguments) << bad;
    }

    // The grant belongs to the window labelled "main" only.
    Bridge other(Bridge::Settings{*parse_url(asset_entry_url), "k3y", main_window_capability(), "reader"});
    other.add(save_text_file_command(dialog_));
    auto reply = send(args("a.md", "t"), other);
    ASSERT_TRUE(*reply && !**reply);
    EXPECT_EQ((*reply)->error().kind, CallErrorKind::not_allowed);
    EXPECT_EQ((*reply)->error().message, "command save_text_file is not allowed in window reader");
    // Neither the bad arguments nor the other window reached the dialog.
    EXPECT_TRUE(dialog_->requests.empty());
}

}  // namespace
}  // namespace quillmere
