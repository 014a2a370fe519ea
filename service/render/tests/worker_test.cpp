// The render workers' guard: whatever a job does (spin, sleep, allocate without
// end, crash, throw, answer too much), the caller gets an error back, the
// worker is replaced, and the next job runs normally.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "confinement.hpp"
#include "fixtures.hpp"
#include "worker.hpp"

namespace quillmere::render {
namespace {

using detail::Job;

Limits tight_limits() {
    Limits limits;
    limits.wall_time = std::chrono::milliseconds(1500);
    limits.cpu_seconds = 1;
    limits.memory_bytes = std::size_t{256} << 20;
    limits.max_output_bytes = std::size_t{1} << 20;
    return limits;
}

Result<Bytes> echo_page(const Job& job) { return Bytes{static_cast<std::uint8_t>(job.page)}; }

Result<Bytes> refuse(const Job&) { return Error{ErrorKind::page_out_of_range, "page 9 of 3"}; }

Result<Bytes> own_pid(const Job&) {
    pid_t pid = ::getpid();
    Bytes bytes(sizeof pid);
    std::memcpy(bytes.data(), &pid, sizeof pid);
    return bytes;
}

// Tries, inside the worker, what a PDF that took it over would try below the
// folder named by `job.pdf`; one byte per attempt, 1 when it succeeded.
Result<Bytes> probe_files(const Job& job) {
    auto opens = [&](const std::string& name, int flags) {
        const int fd = ::open((job.pdf + "/" + name).c_str(), flags | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
        return static_cast<std::uint8_t>(fd >= 0);
    };
    return Bytes{opens("books/book.pdf", O_RDONLY), opens("books/book.pdf", O_WRONLY), opens("books/new.pdf", O_WRONLY | O_CREAT),
                 opens("secret.key", O_RDONLY), opens("notes.txt", O_WRONLY | O_CREAT),
                 static_cast<std::uint8_t>(::unlink((job.pdf + "/books/book.pdf").c_str()) == 0)};
}

TEST(RenderWorkers, AConfinedWorkerReadsOnlyItsFoldersAndWritesNothing) {
    if (!detail::confinement_available()) GTEST_SKIP() << "this kernel has no Landlock";
    testing::TempDir dir;
    std::filesystem::create_directory(dir.path() / "books");
    Result<Bytes> demo = demo_pdf("Confined", 2, 0x446688);
    ASSERT_TRUE(demo.ok());
    const auto book = dir.write("books/book.pdf", demo.value());
    dir.write("secret.key", std::string("signing key"));
    Job job;
    job.pdf = dir.path().string();

    EXPECT_EQ(detail::run_in_worker(job, tight_limits(), probe_files).value(), (Bytes{1, 1, 1, 1, 1, 1}))
        << "an unconfined worker may do all of it";
    dir.write("books/book.pdf", demo.value());
    std::filesystem::remove(dir.path() / "books/new.pdf");

    confine_workers(std::vector<std::filesystem::path>{dir.path() / "books"});
    Result<Bytes> confined = detail::run_in_worker(job, tight_limits(), probe_files);
    // Pages still render and count from the readable folder, and nowhere else.
    Result<Bytes> page = render_page_jpeg(book, 2, PageSize::thumb);
    Result<int> outside_count = pdf_page_count(dir.write("elsewhere.pdf", demo.value()), tight_limits());
    confine_workers(std::nullopt);

    ASSERT_TRUE(confined.ok()) << confined.error().message;
    EXPECT_EQ(confined.value(), (Bytes{1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(std::filesystem::exists(book));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "books/new.pdf"));
    EXPECT_TRUE(page.ok()) << page.error().message;
    EXPECT_FALSE(outside_count.ok());
}

TEST(RenderWorkers, PassAnswersAndErrorsThrough) {
    Job job;
    job.page = 42;
    Result<Bytes> answer = detail::run_in_worker(job, tight_limits(), echo_page);
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    EXPECT_EQ(answer.value(), Bytes{42});

    Result<Bytes> refused = detail::run_in_worker(job, tight_limits(), refuse);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ErrorKind::page_out_of_range);
    EXPECT_EQ(refused.error().message, "page 9 of 3");
}

TEST(RenderWorkers, ReplaceAWorkerThatWentWrong) {
    struct Case {
        const char* name;
        detail::JobRunner runner;
        ErrorKind expected;
    } cases[] = {
        {"spins", [](const Job&) {
             volatile unsigned long counter = 0;
             for (;;) counter = counter + 1;
             return Result<Bytes>(Bytes{});
         }, ErrorKind::timed_out},
        {"sleeps", [](const Job&) {
             for (;;) ::pause();
             return Result<Bytes>(Bytes{});
         }, ErrorKind::timed_out},
        {"allocates without end", [](const Job&) {
             // Address space is what the limit counts, so untouched blocks suffice.
             std::vector<std::unique_ptr<std::uint8_t[]>> hoard;
             for (;;) hoard.emplace_back(new std::uint8_t[std::size_t{16} << 20]);
             return Result<Bytes>(Bytes{});
         }, ErrorKind::out_of_memory},
        {"crashes", [](const Job&) {
             ::raise(SIGSEGV);
             return Result<Bytes>(Bytes{});
         }, ErrorKind::crashed},
        {"throws", [](const Job&) -> Result<Bytes> { throw std::runtime_error("boom"); },
         ErrorKind::crashed},
        {"answers too much", [](const Job&) {
             return Result<Bytes>(Bytes(std::size_t{4} << 20, 7));
         }, ErrorKind::out_of_memory},
    };
    Job job;
    for (const Case& c : cases) {
        auto started = std::chrono::steady_clock::now();
        Result<Bytes> answer = detail::run_in_worker(job, tight_limits(), c.runner);
        auto took = std::chrono::steady_clock::now() - started;
        ASSERT_FALSE(answer.ok()) << c.name;
        EXPECT_EQ(answer.error().kind, c.expected)
            << c.name << ": " << to_string(answer.error().kind) << " " << answer.error().message;
        // The guard must end the worker, not wait for it to finish by itself.
        EXPECT_LT(took, std::chrono::seconds(10)) << c.name;
        // More jobs than workers afterwards: all of them get a working worker.
        for (int page : {3, 4, 5, 6}) {
            job.page = page;
            Result<Bytes> next = detail::run_in_worker(job, tight_limits(), echo_page);
            ASSERT_TRUE(next.ok()) << c.name << ": " << next.error().message;
            EXPECT_EQ(next.value(), Bytes{static_cast<std::uint8_t>(page)});
        }
    }
}

TEST(RenderWorkers, AWorkerKilledWhileIdleIsReplaced) {
    // Kill every worker that answers, while it sits idle in the pool.
    for (int round = 0; round < 4; ++round) {
        Result<Bytes> answer = detail::run_in_worker(Job{}, tight_limits(), own_pid);
        ASSERT_TRUE(answer.ok()) << round << ": " << answer.error().message;
        pid_t pid = 0;
        std::memcpy(&pid, answer.value().data(), sizeof pid);
        ASSERT_NE(pid, ::getpid());
        ::kill(pid, SIGKILL);
    }
    Job job;
    job.page = 9;
    Result<Bytes> next = detail::run_in_worker(job, tight_limits(), echo_page);
    ASSERT_TRUE(next.ok()) << next.error().message;
    EXPECT_EQ(next.value(), Bytes{9});
}

TEST(RenderWorkers, AHostilePdfIsStoppedAtTheTimeLimit) {
    testing::TempDir dir;
    // Eight levels of ten nested forms: 10^8 page-sized fills from a tiny file.
    auto file = dir.write("bomb.pdf", testing::fan_out_pdf(8, 10));
    RenderOptions options;
    options.limits = tight_limits();
    Result<Bytes> jpeg = render_page_jpeg(file, 1, options);
    ASSERT_FALSE(jpeg.ok());
    EXPECT_EQ(jpeg.error().kind, ErrorKind::timed_out) << jpeg.error().message;
    // The stuck renderer was replaced: the next page renders normally.
    Result<Bytes> demo = demo_pdf("After the bomb", 2, 0x446688);
    auto good = dir.write("good.pdf", demo.value());
    EXPECT_TRUE(render_page_jpeg(good, 2, PageSize::thumb).ok());
    // The file itself is a valid PDF: counting its pages is quick and fine.
    Result<int> count = pdf_page_count(file, tight_limits());
    ASSERT_TRUE(count.ok()) << count.error().message;
    EXPECT_EQ(count.value(), 1);
}

}  // namespace
}  // namespace quillmere::render
