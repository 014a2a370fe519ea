// Money survives a kill at any moment: the real executable is killed with
// SIGKILL while purchases run, and the database it leaves is checked.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

namespace fs = std::filesystem;

// The defaults pid -1 and port 0 mark a start that failed; the test asserts the port is positive.
struct Child {
    pid_t pid = -1;
    int port = 0;
};

/** Starts the service on a free port and reads the port from its first line. */
Child start_service(const fs::path& data, const fs::path& outbox) {
    // The child's stdout is joined to the pipe. The service is told to listen on port 0, and the
    // parent takes the actual port from the first line the child prints.
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[0]);
        execl(QUILLMERE_SERVICE_BINARY, QUILLMERE_SERVICE_BINARY, "--listen", "127.0.0.1:0", "--data-dir", data.c_str(),
              "--otp-outbox", outbox.c_str(), "--admin-phone", kAdminPhone, static_cast<char*>(nullptr));
        // Runs only if execl fails, so the child never falls back into the test code.
        _exit(127);
    }
    // The parent closes its write end, so the read loop sees end-of-file if the child dies before
    // printing a line.
    close(pipe_fds[1]);
    std::string line;
    char c = 0;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(pipe_fds[0]);
    // The port is the number after the last colon. A line with no colon gives port 0, which the
    // caller treats as failure.
    const auto colon = line.rfind(':');
    return {pid, colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1)};
}

// Scans the whole outbox and keeps the last line starting with the phone and a space, so the
// newest code wins. Returns an empty string when none is found.
std::string code_for(const fs::path& outbox, const std::string& phone) {
    std::ifstream in(outbox);
    std::string line, code;
    while (std::getline(in, line))
        if (line.rfind(phone + " ", 0) == 0) code = line.substr(phone.size() + 1);
    return code;
}

TEST(DurabilityTest, AKillDuringPurchasesLeavesConsistentMoneyAndACleanDatabase) {
    std::string pattern = (fs::temp_directory_path() / "quillmere-kill-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so afterwards pattern names the created directory.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern, data = root / "data", outbox = root / "outbox.txt";
    Child child = start_service(data, outbox);
    ASSERT_GT(child.port, 0);
    httplib::Client http("127.0.0.1", child.port);
    auto post = [&](const std::string& path, const json& body, const std::string& token = "") {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        auto result = http.Post(path, headers, body.dump(), "application/json");
        // Yields a null json on a transport failure. A body that fails to parse gives a discarded
        // value instead of throwing.
        return result ? json::parse(result->body, nullptr, false) : json();
    };
    auto sign_in = [&](const std::string& phone) {
        post("/api/auth/otp/request", {{"channel", "phone"}, {"phone", phone}});
        return post("/api/auth/otp/verify", {{"channel", "phone"}, {"phone", phone}, {"code", code_for(outbox, phone)}});
    };
    const json admin = sign_in(kAdminPhone), buyer = sign_in("09127000001");
    const std::string admin_token = admin["access_token"], buyer_token = buyer["access_token"];
    std::vector<std::string> books;
    // Sixty books priced 1,000 to 1,059 cost 61,770 together, more than the 40,000 start. The
    // wallet cannot buy them all, so the buying is still running when the kill lands.
    for (int i = 0; i < 60; ++i)
        books.push_back(post("/api/admin/books", {{"title", "Book " + std::to_string(i)}, {"price", 1'000 + i}}, admin_token)["id"]);
    constexpr std::int64_t kStart = 40'000;
    auto balance = http.Patch("/api/admin/users/" + buyer["user"]["id"].get<std::string>() + "/balance?balance=" + std::to_string(kStart),
                              {{"Authorization", "Bearer " + admin_token}}, "", "application/json");
    ASSERT_TRUE(balance && balance->status == 200);

    std::atomic<bool> stop{false};
    std::vector<std::thread> buyers;
    // Thread t buys books t, t+6, t+12 and so on. The one-second connection timeout lets the
    // threads give up quickly once the service is gone.
    for (int t = 0; t < 6; ++t)
        buyers.emplace_back([&, t] {
            httplib::Client own("127.0.0.1", child.port);
            own.set_connection_timeout(1, 0);
            for (std::size_t i = static_cast<std::size_t>(t); i < books.size() && !stop; i += 6)
                own.Post("/api/cart/checkout", {{"Authorization", "Bearer " + buyer_token}},
                         json{{"book_ids", {books[i]}}}.dump(), "application/json");
        });
    // After 150 ms of buying the service is killed. waitpid reaps it before the database file is
    // opened.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
    stop = true;
    for (auto& thread : buyers) thread.join();

    SQLite::Database db((data / "quillmere.sqlite3").string(), SQLite::OPEN_READWRITE);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    // The buyer who signed in as 09127000001 is looked up by the stored form 989127000001.
    const std::int64_t left = db.execAndGet("SELECT balance FROM users WHERE phone = '989127000001'").getInt64();
    const std::int64_t spent = db.execAndGet("SELECT COALESCE(SUM(amount), 0) FROM purchases").getInt64();
    const std::int64_t charged = db.execAndGet("SELECT COALESCE(-SUM(amount), 0) FROM wallet_transactions WHERE type = 'purchase'").getInt64();
    EXPECT_GE(left, 0);
    EXPECT_GT(spent, 0) << "the kill came after some purchases";
    // The balance left plus every purchase amount must equal the start. spent == charged ties each
    // purchase row to its wallet debit, so no half-written purchase survived.
    EXPECT_EQ(left + spent, kStart) << "every Rial is either in the wallet or in a purchase";
    EXPECT_EQ(spent, charged);
    // Cleanup errors are ignored, so a leftover directory cannot fail the test.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace
}  // namespace quillmere::service::testing
