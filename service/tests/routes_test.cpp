// The route table as a whole: administrators' routes refuse everybody else, routes
// that take no body answer a request that states no body length at all, and JSON
// routes take only bodies declared as JSON.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <regex>

#include "http/router.hpp"
#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

using RoutesTest = ServiceTest;

/** A concrete path for a route pattern: every captured group becomes "1". */
std::string sample_path(const Route& route) {
    return std::regex_replace(route.pattern, std::regex(R"(\([^)]*\))"), "1");
}

/** Sends `request` as it is over a fresh connection kept open; answers the status line, or "" on silence. */
std::string raw_status_line(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Shorter than the server's own read timeout: waiting for a body that never comes shows as silence.
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
        char buffer[512];
        while (answer.find("\r\n") == std::string::npos) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return answer.substr(0, answer.find("\r\n"));
}

TEST_F(RoutesTest, EveryAdminRouteIsForAdministratorsOnlyAndRefusesEverybodyElse) {
    const std::string customer = sign_in("09125000001").access_token;
    int admin_routes = 0;
    for (const Route& route : api_routes()) {
        const bool below_admin = route.pattern.rfind("/api/admin/", 0) == 0;
        EXPECT_EQ(below_admin, route.access == Access::admin) << route.method << ' ' << route.pattern;
        if (route.access != Access::admin) continue;
        ++admin_routes;
        const std::string path = sample_path(route);
        const json body = route.body == Body::json ? json::object() : json(nullptr);
        EXPECT_EQ(call(route.method, path, body, customer).status, 403) << route.method << ' ' << path;
        EXPECT_EQ(call(route.method, path, body).status, 401) << route.method << ' ' << path;
    }
    EXPECT_GT(admin_routes, 0);
}

TEST_F(RoutesTest, RoutesWithoutABodyAnswerRequestsThatStateNoBodyLength) {
    const Session admin = sign_in_admin();
    // The values these routes need; everything else answers 200 or 404 for the sample id.
    const std::map<std::string, std::string> needed{
        {"/api/admin/users/1/balance", "/api/admin/users/1/balance?balance=5"},
        {"/api/admin/users/1/block", "/api/admin/users/1/block?blocked=false"},
        {"/api/books/1/search", "/api/books/1/search?q=a"},
        {"/api/books/1/pages/1/tiles/1/1/1", "/api/books/1/pages/1/tiles/4960/1/1"}};
    int checked = 0;
    for (const Route& route : api_routes()) {
        if (route.body != Body::none) continue;
        std::string path = sample_path(route);
        if (auto found = needed.find(path); found != needed.end()) path = found->second;
        // As Chromium sends a PATCH or DELETE without a body: neither Content-Length nor Transfer-Encoding.
        const std::string request = route.method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                                    admin.access_token + "\r\nConnection: keep-alive\r\n\r\n";
        const std::string status = raw_status_line(port(), request);
        const bool answered = status == "HTTP/1.1 200 OK" || status == "HTTP/1.1 404 Not Found";
        EXPECT_TRUE(answered) << route.method << ' ' << path << ": \"" << status << '"';
        ++checked;
    }
    EXPECT_GT(checked, 0);
    // The two calls of the user screen really took effect.
    const json me = call("GET", "/api/admin/users/" + admin.user_id, nullptr, admin.access_token).body;
    EXPECT_EQ(me["balance"], 5);
    EXPECT_EQ(me["is_blocked"], false);
}

TEST_F(RoutesTest, EveryJsonRouteRefusesABodyOfAnotherType) {
    const Session admin = sign_in_admin();
    int checked = 0;
    for (const Route& route : api_routes()) {
        if (route.body != Body::json) continue;
        const std::string path = sample_path(route);
        struct Sent {
            const char* type;
            const char* body;
        };
        for (const Sent& sent : {Sent{"text/plain", "{}"}, Sent{"application/x-www-form-urlencoded", "{}"},
                                 Sent{"multipart/form-data; boundary=x",
                                      "--x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n{}\r\n--x--\r\n"},
                                 Sent{"application/jsonp", "{}"}, Sent{"", "{}"}}) {
            const char* type = sent.type;
            httplib::Request request;
            request.method = route.method;
            request.path = path;
            request.body = sent.body;
            request.set_header("Authorization", "Bearer " + admin.access_token);
            if (*type) request.set_header("Content-Type", type);
            auto answer = client().send(request);
            ASSERT_TRUE(answer) << route.method << ' ' << path;
            EXPECT_EQ(answer->status, 415) << route.method << ' ' << path << " as '" << type << "'";
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(RoutesTest, AJsonBodyOfAnotherTypeChangesNothingWhileJsonAndNoBodyWorkAsBefore) {
    const Session user = sign_in("09125000002", "Before");
    const std::string auth = "Bearer " + user.access_token;
    const std::string body = R"({"name": "After"})";
    // What another site could send from a plain form or fetch without asking first.
    auto refused = client().Patch("/api/auth/me", {{"Authorization", auth}}, body, "text/plain;charset=UTF-8");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 415);
    EXPECT_EQ(call("GET", "/api/auth/me", nullptr, user.access_token).body["name"], "Before");

    // A PATCH without a body, as browsers send it: no Content-Length and no type.
    EXPECT_EQ(raw_status_line(port(), "PATCH /api/auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + auth +
                                          "\r\nConnection: keep-alive\r\n\r\n"),
              "HTTP/1.1 200 OK");
    EXPECT_EQ(raw_status_line(port(), "POST /api/auth/presence/heartbeat HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " +
                                          auth + "\r\nContent-Length: 0\r\nConnection: keep-alive\r\n\r\n"),
              "HTTP/1.1 200 OK");
    EXPECT_EQ(call("GET", "/api/auth/me", nullptr, user.access_token).body["name"], "Before");

    for (const char* type : {"application/json; charset=utf-8", "Application/JSON"}) {
        auto taken = client().Patch("/api/auth/me", {{"Authorization", auth}}, body, type);
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->status, 200) << type << ' ' << taken->body;
    }
    EXPECT_EQ(call("GET", "/api/auth/me", nullptr, user.access_token).body["name"], "After");
}

}  // namespace
}  // namespace quillmere::service::testing
