// Hostile and broken input: cut-off uploads, bodies where none belong, and the
// state each leaves behind (none).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>

#include "http/gate.hpp"
#include "render/demo.hpp"
#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

using HostileInputTest = ServiceTest;

/**
 * Sends `bytes` over a fresh connection, then closes the sending side when `close_write`;
 * answers what came back within the timeout (the server's own read timeout is longer).
 */
std::string raw_exchange(int port, const std::string& bytes, bool close_write,
                         int timeout_seconds = 3) {
    // Uses a raw socket, not an HTTP client, so the test can send a declared length that the body
    // never fills and can close only its sending side.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // SO_RCVTIMEO bounds each recv, so a server that stays silent ends the exchange instead of
    // hanging the test.
    timeval timeout{timeout_seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(bytes.size())) {
        // shutdown(SHUT_WR) sends end-of-stream while keeping the socket readable, the way a
        // dropped uploader looks to the server.
        if (close_write) ::shutdown(fd, SHUT_WR);
        char buffer[4096];
        // At most 1000 reads. A sender that stays stops at the end of the response head, because
        // the server may keep the connection open; a sender that left reads until the server
        // closes.
        for (int reads = 0; reads < 1000; ++reads) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(got));
            if (!close_write && answer.find("\r\n\r\n") != std::string::npos) break;
        }
    }
    ::close(fd);
    return answer;
}

// Keeps the text up to the first CRLF. An empty answer gives an empty string, which the callers
// treat as "no answer".
std::string status_line(const std::string& answer) {
    return answer.substr(0, answer.find("\r\n"));
}

// Builds a real PDF with the given page count, so a successful upload changes page_count to that
// number.
std::string demo_pdf_bytes(const std::string& title, int pages) {
    auto pdf = render::demo_pdf(title, pages, 0x336699);
    EXPECT_TRUE(pdf);
    return std::string(pdf.value().begin(), pdf.value().end());
}

constexpr const char* kBoundary = "----quillmerecut";

// With closed false the final "--boundary--" line is left out, so the body holds a complete file
// part that is never terminated.
std::string multipart_body(const std::string& file, bool closed) {
    std::string body =
        std::string("--") + kBoundary +
        "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"book.pdf\"\r\n"
        "Content-Type: application/pdf\r\n\r\n" +
        file + "\r\n";
    if (closed) body += std::string("--") + kBoundary + "--\r\n";
    return body;
}

// Only the request head is built. The caller appends the body, which may be shorter than the
// stated Content-Length.
std::string upload_request(const std::string& path, const std::string& token,
                           std::size_t stated_length) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
           "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
           "\r\nContent-Length: " + std::to_string(stated_length) + "\r\n\r\n";
}

// A 2-page PDF is uploaded first. Each broken 5-page upload after it must leave page_count,
// pdf_path and page 2's bytes unchanged, and page 3 must stay 404.
TEST_F(HostileInputTest, ACutOffOrUnterminatedUploadIsRefusedAndTheBookStaysAsItWas) {
    Session admin = sign_in_admin();
    const std::string book = add_book("Kept", 0, "individual", true, 0, 0);
    const std::string path = "/api/admin/books/" + book + "/upload-pdf";
    {
        httplib::MultipartFormDataItems items{
            {"file", demo_pdf_bytes("Old", 2), "old.pdf", "application/pdf"}};
        auto first =
            client().Post(path, {{"Authorization", "Bearer " + admin.access_token}}, items);
        ASSERT_TRUE(first);
        ASSERT_EQ(first->status, 200) << first->body;
    }
    const json before = call("GET", "/api/admin/books/" + book, nullptr, admin.access_token).body;
    ASSERT_EQ(before["page_count"], 2);
    const auto page_two = client().Get("/api/books/" + book + "/pages/2",
                                       {{"Authorization", "Bearer " + admin.access_token}});
    ASSERT_EQ(page_two->status, 200);

    const std::string full = multipart_body(demo_pdf_bytes("New", 5), true);
    const std::string unterminated = multipart_body(demo_pdf_bytes("New", 5), false);
    struct Case {
        const char* what;
        std::string bytes;
        bool sender_leaves;  // the sender stops and closes its side, as a dropped connection does
    };
    // The first two cases state the full length but send 60 % of it or all but the last 8 bytes,
    // then close. The third sends a body whose stated length matches, has no closing boundary, and
    // waits for an answer.
    for (const Case& c : std::vector<Case>{
             {"cut at 60 %",
              upload_request(path, admin.access_token, full.size()) +
                  full.substr(0, full.size() * 6 / 10),
              true},
             // The whole PDF arrived, only the body's last bytes did not.
             {"cut just before the closing boundary",
              upload_request(path, admin.access_token, full.size()) +
                  full.substr(0, full.size() - 8),
              true},
             {"no closing boundary",
              upload_request(path, admin.access_token, unterminated.size()) + unterminated, false},
         }) {
        const std::string status = status_line(raw_exchange(port(), c.bytes, c.sender_leaves));
        // A sender that left may get no answer at all; one still listening is told why.
        if (c.sender_leaves)
            EXPECT_TRUE(status.empty() || status == "HTTP/1.1 400 Bad Request") << c.what << status;
        else
            EXPECT_EQ(status, "HTTP/1.1 400 Bad Request") << c.what;

        const json after =
            call("GET", "/api/admin/books/" + book, nullptr, admin.access_token).body;
        EXPECT_EQ(after["page_count"], 2) << c.what;
        EXPECT_EQ(after["pdf_path"], before["pdf_path"]) << c.what;
        auto page = client().Get("/api/books/" + book + "/pages/2",
                                 {{"Authorization", "Bearer " + admin.access_token}});
        EXPECT_EQ(page->status, 200) << c.what;
        // Compares the page bytes exactly, so even a partial rewrite of the stored file would
        // show.
        EXPECT_TRUE(page->body == page_two->body) << c.what;
        EXPECT_EQ(client()
                      .Get("/api/books/" + book + "/pages/3",
                           {{"Authorization", "Bearer " + admin.access_token}})
                      ->status,
                  404)
            << c.what;
    }
    // The same upload sent whole is taken.
    const std::string answer =
        raw_exchange(port(), upload_request(path, admin.access_token, full.size()) + full, false);
    // The same upload sent whole is accepted and raises the book to 5 pages. So the refusals came
    // from truncation, not from the path or the token.
    EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
    EXPECT_EQ(
        call("GET", "/api/admin/books/" + book, nullptr, admin.access_token).body["page_count"], 5);
}

// Each request head claims a 400,000,000-byte body but sends none. The answer must arrive within 2
// seconds, so the server has to refuse from the head alone for these addresses, which take no
// body.
TEST_F(HostileInputTest, AddressesWithoutABodyRefuseOneBeforeReadingIt) {
    write_site_file("index.html", "entry");
    const std::string huge = "Content-Length: 400000000\r\n\r\n";
    struct Case {
        const char* request;  // only the head is ever sent
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{
             {"POST /books HTTP/1.1\r\nHost: x\r\n", "HTTP/1.1 413 Payload Too Large"},
             {"POST / HTTP/1.1\r\nHost: x\r\n", "HTTP/1.1 413 Payload Too Large"},
             {"GET /index.html HTTP/1.1\r\nHost: x\r\n", "HTTP/1.1 413 Payload Too Large"},
             {"PUT /media/covers/a.jpg HTTP/1.1\r\nHost: x\r\n", "HTTP/1.1 413 Payload Too Large"},
             {"POST /cdn/latest.json HTTP/1.1\r\nHost: x\r\n", "HTTP/1.1 413 Payload Too Large"},
         }) {
        const auto started = std::chrono::steady_clock::now();
        // Shorter than the server's own read timeout: an answer only after reading shows as
        // silence.
        EXPECT_EQ(status_line(raw_exchange(port(), std::string(c.request) + huge, false, 2)),
                  c.expected)
            << c.request;
        // Checks the elapsed time as well, since an answer that came only after the timeout would
        // otherwise read as a missing status.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.request;
    }
    // A chunked body announced without any length is refused the same way.
    EXPECT_EQ(status_line(raw_exchange(
                  port(), "POST /books HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
                  false, 2)),
              "HTTP/1.1 413 Payload Too Large");
    // Without a body the site answers as before.
    EXPECT_EQ(status_line(raw_exchange(port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n", false, 2)),
              "HTTP/1.1 200 OK");
    // A Content-Length of 0 counts as no body, so the page is served normally.
    EXPECT_EQ(status_line(raw_exchange(
                  port(), "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", false, 2)),
              "HTTP/1.1 200 OK");
}

// Each sign-in writes a code into the outbox, and the file's permission bits must be 0600. After
// the test widens them to 0644, the next sign-in must narrow them back.
TEST_F(HostileInputTest, TheCodeOutboxIsTheOwnersAlone) {
    sign_in("09127000001");
    struct stat info {};
    ASSERT_EQ(::stat(outbox_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A file that was left open to others is closed again by the next code.
    ASSERT_EQ(::chmod(outbox_.c_str(), 0644), 0);
    sign_in("09127000002");
    ASSERT_EQ(::stat(outbox_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The headers are checked on site pages, API answers, an unknown API path and a missing media
// file, so error answers carry them too. Exactly one Content-Security-Policy header must be
// present, and it must equal kSitePolicy.
TEST_F(HostileInputTest, EveryAnswerForbidsSniffingFramingAndForeignCode) {
    write_site_file("index.html", "entry");
    for (const char* path : {"/", "/books", "/api/health", "/api/books", "/api/no-such-call",
                             "/media/covers/none.jpg"}) {
        auto answer = client().Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->get_header_value("X-Content-Type-Options"), "nosniff") << path;
        EXPECT_EQ(answer->get_header_value("Content-Security-Policy"), kSitePolicy) << path;
        EXPECT_EQ(answer->get_header_value_count("Content-Security-Policy"), 1u) << path;
    }
}

}  // namespace
}  // namespace quillmere::service::testing
