// Service answers over loopback: latency of a cached page image and of the book
// list, and requests per second for both under a bounded load (a few keep-alive
// clients). The server runs in this process on the demo catalogue.
//
//   build/bench/bench_service_http [clients=4] [seconds=3]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "domain/seed.hpp"
#include "domain/tokens.hpp"
#include "http/server.hpp"
#include "render/pages.hpp"

using namespace quillmere::service;
using Clock = std::chrono::steady_clock;

namespace {

// Request times for one path, in milliseconds.
struct Latency {
    double median_ms, p95_ms;
};

// Sends the samples one after another over a single keep-alive connection and times each round
// trip on the steady clock. Any failure or non-200 answer ends the whole process. After sorting,
// the median is at index size/2 and p95 at size*95/100: with 400 samples, indices 200 and 380.
// samples must be at least one, or the vector is read while empty.
Latency measure_latency(int port, const std::string& path, const httplib::Headers& headers, int samples) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        const auto start = Clock::now();
        auto result = client.Get(path, headers);
        const auto end = Clock::now();
        if (!result || result->status != 200) {
            std::fprintf(stderr, "request failed: %s\n", path.c_str());
            std::exit(1);
        }
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 95 / 100]};
}

// Each thread has its own keep-alive client and loops until stop is set, counting only 200
// answers. The count is divided by elapsed time measured after the joins: for example, 9000
// answers over 3.02 s is about 2980 requests/s.
double measure_throughput(int port, const std::string& path, const httplib::Headers& headers, int clients, int seconds) {
    std::atomic<long> done{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            while (!stop) {
                auto result = client.Get(path, headers);
                if (result && result->status == 200) ++done;
            }
        });
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (auto& thread : threads) thread.join();
    return static_cast<double>(done.load()) / std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // atoi yields 0 for non-numeric text. With zero clients no requests are sent and the
    // throughput prints as 0.
    const int clients = argc > 1 ? std::atoi(argv[1]) : 4;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 3;
    (void)quillmere::render::warm_up();
    // A folder named after the process id keeps concurrent runs from sharing a catalogue. It is
    // removed at the end even when the run fails.
    const auto data = std::filesystem::temp_directory_path() / ("quillmere-bench-" + std::to_string(::getpid()));
    Config config;
    // Port 0 lets bind choose a free port and return it.
    config.listen_port = 0;
    config.data_dir = data.string();
    config.seed_demo = true;
    int status = 0;
    {
        Server server(config);
        const int port = server.bind();
        std::thread serving([&] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

        // An administrator's token reads every page without a sign-in round trip.
        User reader;
        // Inserts the administrator row straight into the database, and its row id becomes the
        // user's id in the token.
        reader.id = server.app().db().write([](SQLite::Database& c) {
            c.exec("INSERT INTO users (phone, role, created_at) VALUES ('989120000009', 'admin', 0)");
            return c.getLastInsertRowid();
        });
        reader.role = "admin";
        const httplib::Headers headers{{"Authorization", "Bearer " + issue_access_token(server.app(), reader)}};
        const std::string page = "/api/books/1/pages/3";
        // The first request is timed on its own because it includes the page's render and encode.
        // The latency samples that follow measure the cached answer.
        httplib::Client warm("127.0.0.1", port);
        const auto first_start = Clock::now();
        auto first = warm.Get(page, headers);
        const double first_ms = std::chrono::duration<double, std::milli>(Clock::now() - first_start).count();
        if (!first || first->status != 200) {
            std::fprintf(stderr, "the first page render failed\n");
            status = 1;
        } else {
            const Latency cached = measure_latency(port, page, headers, 400);
            // The book list is requested without the authorization header.
            const Latency books = measure_latency(port, "/api/books?page=1&limit=100", {}, 200);
            std::printf("first page answer (render + encode + HTTP): %.1f ms\n", first_ms);
            std::printf("cached page answer: median %.2f ms, p95 %.2f ms (goal: median < 5 ms)\n", cached.median_ms, cached.p95_ms);
            std::printf("GET /api/books?limit=100: median %.2f ms, p95 %.2f ms\n", books.median_ms, books.p95_ms);
            std::printf("throughput with %d keep-alive clients, %d s each:\n", clients, seconds);
            std::printf("  GET /api/books?limit=20: %.0f requests/s\n", measure_throughput(port, "/api/books", {}, clients, seconds));
            std::printf("  cached page image:       %.0f requests/s\n", measure_throughput(port, page, headers, clients, seconds));
        }
        // Must come before the join; otherwise listen_after_bind does not return and the join
        // blocks.
        server.stop();
        serving.join();
    }
    // The error_code overload keeps a failed removal from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return status;
}
