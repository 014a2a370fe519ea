/*
 * Runs one real server for each test in a fresh temporary directory and talks to it over HTTP on
 * loopback. SetUp points the data folder, site files and OTP outbox into that directory, lets
 * subclasses adjust the Config through configure, binds a free port and runs the listener on a
 * thread. TearDown stops the server, joins the thread and deletes the directory. call sends
 * requests and parses JSON answers. sign_in completes the OTP login by reading the code the server
 * wrote to the outbox file. add_book, add_package and set_balance write straight to the database
 * instead of going through HTTP.
 */
#include "service_fixture.hpp"

#include <chrono>
#include <fstream>
#include <sstream>

namespace quillmere::service::testing {

namespace fs = std::filesystem;

void ServiceTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "quillmere-service-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the path it created.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    temp_root_ = pattern;
    site_dir_ = temp_root_ / "site";
    outbox_ = temp_root_ / "outbox.txt";
    fs::create_directories(site_dir_);

    Config config;
    // Port 0 lets the system pick a free port, and bind returns the port actually used.
    config.listen_port = 0;
    config.data_dir = (temp_root_ / "data").string();
    config.site_dir = site_dir_.string();
    config.otp_outbox = outbox_.string();
    config.admin_phones = {kAdminPhone};
    // configure runs after the defaults are set, so its changes win, and before the Server is
    // built, so the server sees them.
    configure(config);
    server_ = std::make_unique<Server>(config);
    port_ = server_->bind();
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Polls up to 500 times at 2 ms, which waits about one second for the listener to start.
    for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(server_->is_running());
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
}

void ServiceTest::TearDown() {
    // The server must be stopped before the join, or the listening thread never returns.
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing inside TearDown.
    fs::remove_all(temp_root_, ignored);
}

void ServiceTest::write_site_file(const std::string& relative, const std::string& content) {
    const fs::path path = site_dir_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// An empty token sends no Authorization header, which is how tests get 401. A null body sends an
// empty payload. Every method except GET still declares application/json, and any method not
// listed falls through to POST.
Answer ServiceTest::call(const std::string& method, const std::string& path, const json& body, const std::string& token) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    const std::string payload = body.is_null() ? "" : body.dump();
    auto send = [&]() {
        if (method == "GET") return client_->Get(path, headers);
        if (method == "DELETE") return client_->Delete(path, headers, payload, "application/json");
        if (method == "PUT") return client_->Put(path, headers, payload, "application/json");
        if (method == "PATCH") return client_->Patch(path, headers, payload, "application/json");
        return client_->Post(path, headers, payload, "application/json");
    };
    httplib::Result result = send();
    Answer answer;
    if (!result) {
        // ADD_FAILURE does not stop the test. The default Answer comes back, and its status fails
        // the caller's checks.
        ADD_FAILURE() << method << ' ' << path << ": no response";
        return answer;
    }
    answer.status = result->status;
    answer.headers = result->headers;
    answer.raw = result->body;
    // Parsing without exceptions turns a non-JSON reply into a discarded value instead of
    // throwing. raw keeps the original text for messages.
    answer.body = json::parse(result->body, nullptr, false);
    return answer;
}

std::string ServiceTest::last_code(const std::string& identifier) {
    std::ifstream in(outbox_);
    std::string line, code;
    while (std::getline(in, line)) {
        // Each outbox line is an identifier, then a space, then a code. Splitting at the last
        // space allows spaces in the identifier. Because later lines overwrite earlier ones, the
        // newest code for that identifier wins.
        const auto space = line.rfind(' ');
        if (space != std::string::npos && line.substr(0, space) == identifier) code = line.substr(space + 1);
    }
    return code;
}

Session ServiceTest::sign_in(const std::string& phone, const std::string& name) {
    Answer sent = call("POST", "/api/auth/otp/request", {{"channel", "phone"}, {"phone", phone}});
    EXPECT_EQ(sent.status, 200) << sent.raw;
    Answer verified = call("POST", "/api/auth/otp/verify",
                           {{"channel", "phone"}, {"phone", phone}, {"code", last_code(phone)}, {"name", name}});
    EXPECT_EQ(verified.status, 200) << verified.raw;
    // On a failed verify, an empty Session comes back, so later calls made with it carry no token.
    if (verified.status != 200) return {};
    return {verified.body["access_token"], verified.body["refresh_token"], verified.body["user"]["id"]};
}

std::string ServiceTest::add_book(const std::string& title, std::int64_t price, const std::string& sale_mode,
                                  bool published, int page_count, int preview_pages) {
    // created_at comes from app().now(), the same clock the tests advance. The row id is returned
    // as a string because tests splice ids into paths.
    return std::to_string(app().db().write([&](SQLite::Database& c) {
        exec(c, "INSERT INTO books (title, price, sale_mode, published, page_count, preview_pages, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
             title, price, sale_mode, published, page_count, preview_pages, app().now());
        return c.getLastInsertRowid();
    }));
}

std::string ServiceTest::add_package(const std::string& title, std::int64_t price, const std::vector<std::string>& book_ids,
                                     bool published) {
    return std::to_string(app().db().write([&](SQLite::Database& c) {
        exec(c, "INSERT INTO packages (title, price, published, created_at) VALUES (?, ?, ?, ?)", title, price, published, app().now());
        const std::int64_t id = c.getLastInsertRowid();
        // Positions count from 0 in the order of book_ids.
        int position = 0;
        for (const auto& book : book_ids)
            exec(c, "INSERT INTO package_books (package_id, book_id, position) VALUES (?, ?, ?)", id,
                 static_cast<std::int64_t>(std::stoll(book)), position++);
        return id;
    }));
}

void ServiceTest::set_balance(const std::string& user_id, std::int64_t balance) {
    app().db().write([&](SQLite::Database& c) {
        // An id that matches no user updates nothing and raises no error. std::stoll throws on an
        // id that is not a number.
        exec(c, "UPDATE users SET balance = ? WHERE id = ?", balance, static_cast<std::int64_t>(std::stoll(user_id)));
    });
}

}  // namespace quillmere::service::testing
