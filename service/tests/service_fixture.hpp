// Runs the real server on a free loopback port with fresh data and site folders,
// and offers small helpers to call it as a client would.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "http/server.hpp"

namespace quillmere::service::testing {

using nlohmann::json;

struct Answer {
    int status = 0;
    json body;
    httplib::Headers headers;
    std::string raw;
    std::string header(const std::string& name) const {
        auto found = headers.find(name);
        return found == headers.end() ? "" : found->second;
    }
};

struct Session {
    std::string access_token;
    std::string refresh_token;
    std::string user_id;
};

constexpr const char* kAdminPhone = "09120000001";

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /** Changes the settings before the server starts (call from a derived SetUp first). */
    virtual void configure(Config&) {}

    /** Writes a file below the served site folder. */
    void write_site_file(const std::string& relative, const std::string& content);

    httplib::Client& client() { return *client_; }
    App& app() { return server_->app(); }
    int port() const { return port_; }

    /** Sends JSON (or nothing for a null body) with an optional bearer token. */
    Answer call(const std::string& method, const std::string& path, const json& body = nullptr,
                const std::string& token = "");

    /** The last code the outbox holds for an identifier as typed, or "". */
    std::string last_code(const std::string& identifier);

    /** Signs in (registering when new) with a code sent to `phone`. */
    Session sign_in(const std::string& phone, const std::string& name = "Reader");
    Session sign_in_admin() { return sign_in(kAdminPhone, "Admin"); }

    /** Puts a book straight into the catalogue; answers its id. */
    std::string add_book(const std::string& title, std::int64_t price, const std::string& sale_mode = "individual",
                         bool published = true, int page_count = 10, int preview_pages = 0);
    /** Puts a package of books straight into the catalogue; answers its id. */
    std::string add_package(const std::string& title, std::int64_t price, const std::vector<std::string>& book_ids,
                            bool published = true);

    /** Sets a user's balance directly in the database. */
    void set_balance(const std::string& user_id, std::int64_t balance);

    std::filesystem::path temp_root_;
    std::filesystem::path site_dir_;
    std::filesystem::path outbox_;

private:
    std::unique_ptr<Server> server_;
    std::unique_ptr<httplib::Client> client_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace quillmere::service::testing
