// A customer's whole way through the desktop app: the real window with the
// built-in interface against the real stand-in service, from the first start
// through sign-in, a purchase and reading, across a restart, to an outside
// link. The interface is driven only through the web view's own JavaScript
// evaluation. The service listens on the origin the interface was built for
// and is stopped by its pid when the test ends, failed or not.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "core/app_identity.hpp"
#include "core/asset_table.hpp"
#include "gtk/app.hpp"
#include "gtk/host_window.hpp"
#include "gtk/system_launcher.hpp"
#include "main_loop.hpp"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kCustomerPhone = "09125550901";
constexpr const char* kAdminPhone = "09125550990";
constexpr const char* kBookTitle = "Dental Anatomy Atlas";
constexpr const char* kPublisherLink = "https://publisher.example/atlas?edition=3";
constexpr const char* kErrataLink = "https://publisher.example/atlas/errata";
// Page renders and first loads take seconds on a busy machine.
constexpr int kSlow = 60'000;

std::string tid(const std::string& id) {
    return "[data-testid=\"" + id + "\"]";
}
std::string js(const json& value) {
    return value.dump();
}
/** Ids come as numbers or as texts. */
std::string id_text(const json& id) {
    return id.is_string() ? id.get<std::string>() : id.dump();
}

/** Host and port of the origin the interface was built for. */
struct Origin {
    std::string host;
    int port = 0;
};

std::optional<Origin> loopback_origin(const std::string& origin) {
    const std::regex pattern(R"(http://(127\.0\.0\.1|localhost):(\d{1,5})/?)");
    std::smatch match;
    if (!std::regex_match(origin, match, pattern)) return std::nullopt;
    return Origin{match[1].str(), std::stoi(match[2].str())};
}

/** The status line of a plain GET on the loopback port, or "" when nothing answers. */
std::string http_status(int port, const std::string& path) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return "";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buffer[256];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got > 0) answer.assign(buffer, static_cast<std::size_t>(got));
        }
        if (answer.empty()) answer = "connected";
    }
    ::close(fd);
    return answer.substr(0, answer.find('\r'));
}

class DesktopJourney : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() / ("quillmere-journey-" + std::to_string(::getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_ / "bin");

        const auto origin = loopback_origin(QUILLMERE_SITE_ORIGIN);
        if (!origin)
            GTEST_SKIP() << "the interface was built for " << QUILLMERE_SITE_ORIGIN
                         << ", not a loopback http origin this test can serve";
        port_ = origin->port;
        start_service(origin->host);
        if (HasFailure()) return;

        // Keep the web view's storage out of the user's home folder; a recording
        // stand-in for the system launcher comes first on PATH.
        g_setenv("XDG_DATA_HOME", (home_ / "data").c_str(), TRUE);
        g_setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), TRUE);
        g_setenv("MESA_SHADER_CACHE_DISABLE", "true", TRUE);
        const fs::path launcher = home_ / "bin" / "xdg-open";
        std::ofstream(launcher) << "#!/bin/sh\nprintf '%s %s\\n' \"$#\" \"$1\" >> '"
                                << opened_file().string() << "'\n";
        fs::permissions(launcher, fs::perms::owner_all);
        const char* path = g_getenv("PATH");
        g_setenv("PATH", ((home_ / "bin").string() + ":" + (path ? path : "")).c_str(), TRUE);

        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    }

    void TearDown() override {
        close_window();
        stop_service();
        if (HasFailure()) std::cerr << "service log:\n" << read_file(service_log());
        fs::remove_all(home_);
    }

    // ---- the stand-in service --------------------------------------------------

    /**
     * Starts the service on the origin's port. Another run of this test on the
     * machine may hold the port for a minute: that is waited out, within
     * reason; anything holding it longer fails the test with its answer.
     */
    void start_service(const std::string& host) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        for (;;) {
            const std::string occupant = http_status(port_, "/api/health");
            if (occupant.empty()) {
                spawn_service(host);
                if (HasFatalFailure()) return;
                const Start start = wait_for_bind();
                if (start == Start::failed) return;
                if (start == Start::bound) break;
            } else if (std::chrono::steady_clock::now() > deadline) {
                FAIL() << "port " << port_ << " of " << QUILLMERE_SITE_ORIGIN
                       << " is taken (it answers \"" << occupant
                       << "\"); the built-in interface calls that origin, so stop what listens "
                          "there (a running `make run`?)";
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        const auto answer_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (http_status(port_, "/api/health").find(" 200") == std::string::npos) {
            if (std::chrono::steady_clock::now() > answer_deadline)
                FAIL() << "the service did not answer /api/health within 60 s";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    void spawn_service(const std::string& host) {
        const std::vector<std::string> arguments = {QUILLMERE_SERVICE_PROGRAM,
                                                    "--listen",
                                                    host + ":" + std::to_string(port_),
                                                    "--data-dir",
                                                    (home_ / "service").string(),
                                                    "--seed-demo",
                                                    "--sandbox-payments",
                                                    "--otp-outbox",
                                                    outbox_file().string(),
                                                    "--admin-phone",
                                                    kAdminPhone,
                                                    "--otp-cooldown",
                                                    "0",
                                                    "--otp-hourly-cap",
                                                    "1000"};
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const std::string log = service_log().string();
        const pid_t parent = ::getpid();

        service_ = ::fork();
        ASSERT_GE(service_, 0) << "fork failed";
        if (service_ == 0) {
            // The service goes with this test, even when the test is killed.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(127);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                ::dup2(out, STDOUT_FILENO);
                ::dup2(out, STDERR_FILENO);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }

    enum class Start { bound, port_lost, failed };

    /**
     * Waits until the service says it holds the port (only one program can), so
     * the interface never talks to another one that happens to answer there.
     */
    Start wait_for_bind() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (read_file(service_log()).find("listening on") == std::string::npos) {
            int status = 0;
            if (::waitpid(service_, &status, WNOHANG) == service_) {
                service_ = -1;
                const std::string log = read_file(service_log());
                if (log.find("cannot listen on") != std::string::npos) return Start::port_lost;
                ADD_FAILURE() << "the service ended at start-up (status " << status << "):\n"
                              << log;
                return Start::failed;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the service did not start listening within 2 minutes";
                return Start::failed;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return Start::bound;
    }

    void stop_service() {
        if (service_ <= 0) return;
        ::kill(service_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(service_, nullptr, WNOHANG) == service_) {
                service_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(service_, SIGKILL);
        ::waitpid(service_, nullptr, 0);
        service_ = -1;
    }

    fs::path outbox_file() const { return home_ / "otp-outbox.txt"; }
    fs::path service_log() const { return home_ / "service.log"; }
    fs::path opened_file() const { return home_ / "opened.txt"; }

    static std::string read_file(const fs::path& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    /** The codes the service sent to `phone`, oldest first. */
    std::vector<std::string> codes_for(const std::string& phone) const {
        std::vector<std::string> codes;
        std::istringstream lines(read_file(outbox_file()));
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(phone + " ")) codes.push_back(line.substr(phone.size() + 1));
        return codes;
    }

    /** The code sent after `earlier` codes had been sent to `phone`, or "" when none came. */
    std::string next_code(const std::string& phone, std::size_t earlier) {
        std::string code;
        spin_until(
            [&] {
                const auto codes = codes_for(phone);
                if (codes.size() > earlier) code = codes.back();
                return !code.empty();
            },
            20'000);
        return code;
    }

    // ---- the window ------------------------------------------------------------

    void open_window() {
        app_ = build_application(std::make_shared<SystemLauncher>(), std::string(asset_entry_url),
                                 errors_);
        ASSERT_TRUE(app_->run_setup_hooks());
        auto host = HostWindow::open(
            *app_, HostConfig{&builtin_assets(), std::string(asset_entry_url), WindowOptions{}});
        ASSERT_TRUE(host) << host.error();
        host_ = std::move(*host);
        // The interface has taken over once its root carries the mounted app.
        ASSERT_TRUE(wait_for(
            "document.querySelector('#app') && document.querySelector('#app').__vue_app__"))
            << "the interface never started: " << where();
    }

    /** Quits as the app does: the window and the application objects go. */
    void close_window() {
        host_.reset();
        app_.reset();
        spin_for(1000);
    }

    /** Runs a function body in the page (it may await) and returns its result as text. */
    std::string evaluate(const std::string& body) {
        struct Result {
            bool done = false;
            std::string text;
        };
        // The callback may come after a timeout here: it then writes into a result nobody reads.
        auto result = std::make_shared<Result>();
        webkit_web_view_call_async_javascript_function(
            host_->view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* async, gpointer data) {
                std::unique_ptr<std::shared_ptr<Result>> out(
                    static_cast<std::shared_ptr<Result>*>(data));
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                    WEBKIT_WEB_VIEW(view), async, &error);
                if (value) {
                    gchar* text = jsc_value_to_string(value);
                    (*out)->text = text;
                    g_free(text);
                    g_object_unref(value);
                } else {
                    (*out)->text = std::string("error: ") + (error ? error->message : "unknown");
                    g_clear_error(&error);
                }
                (*out)->done = true;
            },
            new std::shared_ptr<Result>(result));
        if (!spin_until([&] { return result->done; }, kSlow))
            return "error: no answer from the page";
        return result->text;
    }

    /** Waits until a JavaScript expression holds in the page. */
    bool wait_for(const std::string& condition, int timeout_ms = kSlow) {
        return spin_until(
            [&] {
                if (evaluate("return Boolean(" + condition + ")") == "true") return true;
                spin_for(100);
                return false;
            },
            timeout_ms);
    }

    /** Where the page is, for failure messages. */
    std::string where() {
        return evaluate(
            "return location.pathname + location.search + ' | ' + document.body.innerText.slice(0, "
            "300).replace(/\\s+/g, ' ')");
    }

    /** Clicks the element once it is there and enabled. */
    testing::AssertionResult click(const std::string& selector) {
        const std::string found = "document.querySelector(" + js(selector) + ")";
        if (!wait_for(found + " && !" + found + ".disabled"))
            return testing::AssertionFailure()
                   << "nothing to click at " << selector << " on " << where();
        evaluate(found + ".click(); return ''");
        return testing::AssertionSuccess();
    }

    /** Types into a field the way Vue hears it: the value, then an input event. */
    testing::AssertionResult fill(const std::string& selector, const std::string& text) {
        const std::string found = "document.querySelector(" + js(selector) + ")";
        if (!wait_for(found))
            return testing::AssertionFailure() << "no field at " << selector << " on " << where();
        evaluate("const field = " + found + "; field.focus(); field.value = " + js(text) +
                 "; field.dispatchEvent(new Event('input', { bubbles: true })); return ''");
        return testing::AssertionSuccess();
    }

    testing::AssertionResult at_path(const std::string& path) {
        if (wait_for("location.pathname === " + js(path))) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "expected " << path << ", the page is at " << where();
    }

    std::string text_of(const std::string& selector) {
        return evaluate("const element = document.querySelector(" + js(selector) +
                        "); return element ? element.innerText.trim() : '<none>'");
    }

    std::string storage(const std::string& key) {
        return evaluate("return String(localStorage.getItem(" + js(key) + "))");
    }

    /** A call to the service from the page: {"status": n, "body": answer}. */
    json api(const std::string& method, const std::string& path, const json& body = nullptr,
             const std::string& token = "") {
        const std::string answer =
            evaluate("const [method, url, body, token] = " +
                     js({method, std::string(QUILLMERE_SITE_ORIGIN) + "/api" + path, body, token}) +
                     ";"
                     "const headers = {};"
                     "if (body !== null) headers['Content-Type'] = 'application/json';"
                     "if (token) headers.Authorization = 'Bearer ' + token;"
                     "const answer = await fetch(url, { method, headers, body: body === null ? "
                     "undefined : JSON.stringify(body) });"
                     "const text = await answer.text();"
                     "let parsed = text; try { parsed = JSON.parse(text) } catch {}"
                     "return JSON.stringify({ status: answer.status, body: parsed })");
        auto parsed = json::parse(answer, nullptr, false);
        return parsed.is_discarded() ? json{{"status", 0}, {"body", answer}} : parsed;
    }

    /** The signed-in customer's token, as the interface keeps it. */
    std::string customer_token() { return storage("access_token"); }

    /** An administrator's token, from a code sign-in made from the page. */
    std::string admin_token() {
        const std::size_t earlier = codes_for(kAdminPhone).size();
        const json sent =
            api("POST", "/auth/otp/request", {{"channel", "phone"}, {"phone", kAdminPhone}});
        EXPECT_EQ(sent["status"], 200) << sent.dump();
        const json verified = api("POST", "/auth/otp/verify",
                                  {{"channel", "phone"},
                                   {"phone", kAdminPhone},
                                   {"code", next_code(kAdminPhone, earlier)},
                                   {"name", "Desk Admin"}});
        EXPECT_EQ(verified["status"], 200) << verified.dump();
        return verified["body"].value("access_token", "");
    }

    /** The page box showing page `n` with its image drawn. */
    static std::string page_box(int n) {
        return tid("reader-page") + "[data-page=\"" + std::to_string(n) + "\"]";
    }

    testing::AssertionResult page_shown(int n) {
        const std::string image = "document.querySelector(" + js(page_box(n) + " img") + ")";
        if (wait_for(image + " && " + image + ".complete && " + image + ".naturalWidth > 0"))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "page " << n << " is not shown: " << where();
    }

    /** Drags the pen across page `n` from 15 % to 75 % of its width at 40 % of its height. */
    void draw_line(int n) {
        evaluate(
            "const ink = document.querySelector(" + js(page_box(n) + " " + tid("annotation-ink")) +
            ");"
            "const box = ink.getBoundingClientRect();"
            "const send = (type, x, buttons) => ink.dispatchEvent(new PointerEvent(type, {"
            "  bubbles: true, cancelable: true, composed: true, pointerId: 1, pointerType: "
            "'mouse', isPrimary: true,"
            "  button: type === 'pointermove' ? -1 : 0, buttons,"
            "  clientX: box.left + box.width * x / 100, clientY: box.top + box.height * 0.4 }));"
            "send('pointerdown', 15, 1);"
            "for (let step = 1; step <= 12; step++) {"
            "  send('pointermove', 15 + 5 * step, 1);"
            "  await new Promise((resolve) => requestAnimationFrame(resolve));"
            "}"
            "send('pointerup', 75, 0);"
            "return ''");
    }

    void press(const std::string& key) {
        evaluate("window.dispatchEvent(new KeyboardEvent('keydown', { key: " + js(key) +
                 ", bubbles: true, cancelable: true })); return ''");
    }

    fs::path home_;
    int port_ = 0;
    pid_t service_ = -1;
    std::ostringstream errors_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<HostWindow> host_;
};

TEST_F(DesktopJourney, FromFirstStartThroughPurchaseAndReadingAcrossARestartToAnOutsideLink) {
    // First start: the introduction, skipped to sign-in, which shows the host's version.
    ASSERT_NO_FATAL_FAILURE(open_window());
    ASSERT_TRUE(at_path("/intro"));
    ASSERT_TRUE(click(tid("intro-skip")));
    ASSERT_TRUE(at_path("/login"));
    ASSERT_TRUE(wait_for("document.querySelector('" + tid("app-version") + "')")) << where();
    EXPECT_NE(text_of(tid("app-version")).find(QUILLMERE_VERSION), std::string::npos)
        << text_of(tid("app-version"));

    // Sign-in by phone with the code from the outbox; a first sign-in asks for a name.
    const std::size_t earlier = codes_for(kCustomerPhone).size();
    ASSERT_TRUE(fill(tid("phone-input"), kCustomerPhone));
    ASSERT_TRUE(click(tid("send-code")));
    ASSERT_TRUE(wait_for("document.querySelector('" + tid("code-input") + "')")) << where();
    const std::string code = next_code(kCustomerPhone, earlier);
    ASSERT_FALSE(code.empty()) << "no code reached the outbox";
    ASSERT_TRUE(fill(tid("code-input"), code));
    ASSERT_TRUE(click(tid("verify-code")));
    ASSERT_TRUE(at_path("/books"));
    ASSERT_TRUE(fill(tid("name-required") + " input", "Desk Reader"));
    ASSERT_TRUE(click(tid("name-required") + " button[type=submit]"));
    ASSERT_TRUE(wait_for("!document.querySelector('" + tid("name-required") + "')")) << where();
    EXPECT_EQ(json::parse(storage("user")).value("name", ""), "Desk Reader");
    EXPECT_EQ(api("GET", "/auth/me", nullptr, customer_token())["body"].value("name", ""),
              "Desk Reader");

    // The store lists every published book of the demo catalogue.
    const json catalogue = api("GET", "/books?limit=100");
    ASSERT_EQ(catalogue["status"], 200) << catalogue.dump();
    std::string book_id;
    for (const auto& book : catalogue["body"]["books"]) {
        const std::string title = book["title"];
        if (title == kBookTitle) book_id = id_text(book["id"]);
        // textContent: tiles below the fold are not laid out (content-visibility), so they have no innerText.
        EXPECT_TRUE(wait_for("[...document.querySelectorAll('" + tid("card-link") +
                             "')].some((link) => link.textContent.trim() === " + js(title) + ")"))
            << title << " is not in the store";
    }
    ASSERT_FALSE(book_id.empty()) << "the demo catalogue has no " << kBookTitle;
    const std::string card = "[data-item=\"book:" + book_id + "\"]";

    // An administrator funds the wallet; the book goes through the basket and checkout.
    const std::string customer_id = id_text(json::parse(storage("user"))["id"]);
    const json funded = api("PATCH", "/admin/users/" + customer_id + "/balance?balance=100000000",
                            nullptr, admin_token());
    ASSERT_EQ(funded["status"], 200) << funded.dump();
    ASSERT_TRUE(click(tid("screen-BookStoreView") + " " + card + " button" + tid("card-action")));
    ASSERT_TRUE(click(tid("bottom-nav") + " a[href=\"/cart\"]"));
    ASSERT_TRUE(wait_for("document.querySelectorAll('" + tid("cart-item") + "').length === 1"))
        << where();
    ASSERT_TRUE(click(tid("cart-checkout")));
    ASSERT_TRUE(click(tid("confirm-button")));
    ASSERT_TRUE(wait_for("document.querySelector('" + tid("cart-success") + "')")) << where();
    const json library = api("GET", "/books/my-library", nullptr, customer_token());
    EXPECT_NE(library["body"].dump().find("\"" + std::string(kBookTitle) + "\""), std::string::npos)
        << library.dump();

    // Reading: from the library to the reader, two pages on by key and button.
    ASSERT_TRUE(click(tid("bottom-nav") + " a[href=\"/library\"]"));
    ASSERT_TRUE(click(tid("library-grid") + " " + card + " " + tid("card-action")));
    ASSERT_TRUE(at_path("/reader/" + book_id));
    ASSERT_TRUE(page_shown(1));
    press("ArrowDown");
    ASSERT_TRUE(page_shown(2));
    ASSERT_TRUE(click(tid("reader-next")));
    ASSERT_TRUE(page_shown(3));

    // A pen line on page 3, saved once the tools are put away.
    ASSERT_TRUE(click(tid("reader-tools-toggle")));
    ASSERT_TRUE(click(tid("tools-panel") + " [data-tool=\"pen\"]"));
    // The narrow panel closes on its own once a tool is chosen; the wide one waits to be closed.
    evaluate("document.querySelector('" + tid("tools-backdrop") + "')?.click(); return ''");
    ASSERT_TRUE(wait_for("!document.querySelector('" + tid("tools-panel") + "')")) << where();
    ASSERT_TRUE(
        wait_for("document.querySelector(" + js(page_box(3) + " " + tid("annotation-ink")) + ")"))
        << where();
    draw_line(3);
    const std::string ink_paths =
        "document.querySelectorAll(" + js(page_box(3) + " path[data-brush=\"ink\"]") + ").length";
    ASSERT_TRUE(wait_for(ink_paths + " === 1")) << "the line was not drawn";
    ASSERT_TRUE(click(tid("toolbar-done")));

    // A bookmark on page 3 with the b key.
    press("b");

    const std::string token = customer_token();
    const auto saved = [&](const std::string& path, const std::function<bool(const json&)>& holds) {
        return spin_until(
            [&] {
                const json answer = api("GET", path, nullptr, token);
                if (answer["status"] == 200 && holds(answer["body"])) return true;
                spin_for(250);
                return false;
            },
            kSlow);
    };
    const auto on_page_3 = [](const json& records) {
        return records.is_array() && records.size() == 1 && records[0].value("page_number", 0) == 3;
    };
    EXPECT_TRUE(saved("/reader/highlights/" + book_id, [&](const json& records) {
        return on_page_3(records) &&
               json::parse(records[0].value("text", "{}")).value("type", "") == "pen";
    })) << api("GET", "/reader/highlights/" + book_id, nullptr, token).dump();
    EXPECT_TRUE(saved("/reader/bookmarks/" + book_id, on_page_3))
        << api("GET", "/reader/bookmarks/" + book_id, nullptr, token).dump();
    EXPECT_TRUE(saved("/reader/progress/" + book_id, [](const json& progress) {
        return progress.value("page_number", 0) == 3;
    })) << api("GET", "/reader/progress/" + book_id, nullptr, token).dump();

    // Quit and start again on the same data folder: still signed in, and the
    // library's Read opens the book where it was left, with its marks.
    close_window();
    ASSERT_NO_FATAL_FAILURE(open_window());
    ASSERT_TRUE(at_path("/books")) << "signed out after the restart";
    EXPECT_EQ(customer_token(), token);
    ASSERT_TRUE(click(tid("bottom-nav") + " a[href=\"/library\"]"));
    ASSERT_TRUE(click(tid("library-grid") + " " + card + " " + tid("card-action")));
    ASSERT_TRUE(at_path("/reader/" + book_id));
    EXPECT_EQ(evaluate("return location.search"), "") << "the library asked for a page itself";
    ASSERT_TRUE(page_shown(3));
    EXPECT_TRUE(
        std::regex_search(text_of(tid("reader-indicator")), std::regex(R"(^\D*3\D+\d+\D*$)")))
        << text_of(tid("reader-indicator"));
    EXPECT_TRUE(wait_for(ink_paths + " === 1")) << "the line is gone after the restart";
    ASSERT_TRUE(click(tid("reader-contents-toggle")));
    ASSERT_TRUE(click("[data-tab=\"bookmarks\"]"));
    ASSERT_TRUE(
        wait_for("document.querySelectorAll('" + tid("reader-bookmark-row") + "').length === 1"))
        << where();
    EXPECT_TRUE(
        std::regex_search(text_of(tid("reader-bookmark-row")), std::regex(R"((^|\D)3(\D|$))")))
        << text_of(tid("reader-bookmark-row"));

    // Links in a book's description open through the system launcher, once
    // each, also when staff wrote target="_blank"; the window stays on the book.
    const std::string description = std::string("<p>From the publisher: <a href=\"") +
                                    kPublisherLink + "\">atlas notes</a> and <a href=\"" +
                                    kErrataLink + "\" target=\"_blank\">errata</a></p>";
    const json described =
        api("PATCH", "/admin/books/" + book_id, {{"description", description}}, admin_token());
    ASSERT_EQ(described["status"], 200) << described.dump();
    ASSERT_TRUE(click(tid("reader-contents-backdrop")));
    evaluate("history.back(); return ''");
    ASSERT_TRUE(click(tid("bottom-nav") + " a[href=\"/books\"]"));
    ASSERT_TRUE(click(tid("screen-BookStoreView") + " " + card + " " + tid("card-link")));
    ASSERT_TRUE(at_path("/books/" + book_id));
    std::string expected_launches;
    for (const char* link : {kPublisherLink, kErrataLink}) {
        ASSERT_TRUE(click(tid("book-description") + " a[href=\"" + link + "\"]"));
        expected_launches += std::string("1 ") + link + "\n";
        ASSERT_TRUE(spin_until(
            [&] { return read_file(opened_file()).find(link) != std::string::npos; }, 20'000))
            << "the launcher never got " << link;
        spin_for(1000);
        EXPECT_EQ(read_file(opened_file()), expected_launches);
        EXPECT_EQ(webkit_web_view_get_uri(host_->view()), "quillmere://localhost/books/" + book_id);
        EXPECT_EQ(evaluate("return document.querySelector('" + tid("screen-BookDetailView") +
                           "') ? 'book page' : 'gone'"),
                  "book page");
    }
    EXPECT_EQ(errors_.str(), "");
}

}  // namespace
}  // namespace quillmere
