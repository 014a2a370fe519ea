// The worker pool: spawn on demand (at most max_workers), hand out idle
// workers, and discard any worker whose job did not end with an answer.
#include "worker.hpp"

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "confinement.hpp"
#include "sandbox.hpp"

namespace quillmere::render::detail {
namespace {

constexpr int max_workers = 3;
constexpr int jobs_per_worker = 200;
constexpr std::size_t idle_heap_limit = std::size_t{96} << 20;
constexpr int exit_not_confined = 123;

// Folders a new worker may read; nullopt leaves it unconfined.
using Confinement = std::optional<std::vector<std::string>>;

// Request frame: 4 bytes length of the rest, then the runner, kind, page, last
// page, width, tile column and row, quality, CPU seconds, memory bytes and the
// PDF path. The worker is a fork of this process without exec, so the runner's
// address is valid there.
struct RequestHeader {
    JobRunner runner;
    std::uint8_t kind;
    std::int32_t page;
    std::int32_t last_page;
    std::int32_t width;
    std::int32_t column;
    std::int32_t row;
    std::int32_t quality;
    std::int32_t cpu_seconds;
    std::uint64_t memory_bytes;
};

bool read_exact(int fd, void* buffer, std::size_t size) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
        ssize_t got = ::read(fd, out, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

[[noreturn]] void serve(int channel, const Confinement& confinement) {
    prepare_child(channel);
    // A worker that was to be confined never runs a job unconfined, unless the
    // kernel offers no way to confine it at all.
    if (confinement && !confine_to_reading(*confinement) && confinement_available()) ::_exit(exit_not_confined);
    for (;;) {
        std::uint32_t length = 0;
        RequestHeader header{};
        if (!read_exact(3, &length, sizeof length) || length < sizeof header ||
            length > sizeof header + 8192 || !read_exact(3, &header, sizeof header)) {
            ::_exit(0);  // the service closed the channel or spoke nonsense
        }
        if (header.runner == nullptr) ::_exit(0);
        Job job;
        job.kind = static_cast<Job::Kind>(header.kind);
        job.page = header.page;
        job.last_page = header.last_page;
        job.width = header.width;
        job.column = header.column;
        job.row = header.row;
        job.quality = header.quality;
        job.pdf.resize(length - sizeof header);
        if (!read_exact(3, job.pdf.data(), job.pdf.size())) ::_exit(0);
        Limits limits;
        limits.cpu_seconds = header.cpu_seconds;
        limits.memory_bytes = header.memory_bytes;
        apply_limits(limits);
        Bytes frame;
        try {
            frame = encode_answer(header.runner(job));
        } catch (const std::bad_alloc&) {
            ::_exit(exit_out_of_memory);
        } catch (...) {
            ::_exit(122);
        }
        if (!write_all(3, frame.data(), frame.size())) ::_exit(0);
        // Keep the heap warm for ordinary pages, but do not sit on the memory
        // of an exceptionally large one.
        if (::mallinfo2().fordblks > idle_heap_limit) ::malloc_trim(idle_heap_limit / 2);
    }
}

struct Worker {
    pid_t pid = -1;
    int channel = -1;
    int jobs = 0;

    ~Worker() {
        if (channel >= 0) ::close(channel);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }

    // Closes the channel and reaps the worker, returning how it ended.
    Error end_with_error(bool kill_first, int* status_out = nullptr) {
        ::close(channel);
        channel = -1;
        if (kill_first) ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        if (status_out != nullptr) *status_out = status;
        return error_from_status(status);
    }
};

Result<std::unique_ptr<Worker>> spawn(const Confinement& confinement) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return Error{ErrorKind::io_error, std::string("socketpair: ") + std::strerror(errno)};
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        int saved = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        return Error{ErrorKind::io_error, std::string("fork: ") + std::strerror(saved)};
    }
    if (pid == 0) {
        ::close(ends[0]);
        serve(ends[1], confinement);
    }
    ::close(ends[1]);
    auto worker = std::make_unique<Worker>();
    worker->pid = pid;
    worker->channel = ends[0];
    return worker;
}

class Pool {
public:
    Result<std::unique_ptr<Worker>> take() {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return !idle_.empty() || live_ < max_workers; });
        if (!idle_.empty()) {
            std::unique_ptr<Worker> worker = std::move(idle_.back());
            idle_.pop_back();
            return worker;
        }
        ++live_;
        const Confinement confinement = confinement_;
        lock.unlock();
        Result<std::unique_ptr<Worker>> worker = spawn(confinement);
        if (!worker) discard(nullptr);
        return worker;
    }

    void give_back(std::unique_ptr<Worker> worker) {
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(worker));
        }
        available_.notify_one();
    }

    // Forgets a worker (already ended, or ended here by its destructor).
    void discard(std::unique_ptr<Worker> worker) {
        worker.reset();
        {
            std::lock_guard lock(mutex_);
            --live_;
        }
        available_.notify_one();
    }

    // Workers started from now on are confined so; idle ones are retired, and
    // busy ones keep their setting until they retire.
    void confine(Confinement confinement) {
        std::vector<std::unique_ptr<Worker>> retired;
        {
            std::lock_guard lock(mutex_);
            confinement_ = std::move(confinement);
            retired.swap(idle_);
            live_ -= static_cast<int>(retired.size());
        }
        retired.clear();
        available_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Worker>> idle_;
    int live_ = 0;
    Confinement confinement_;
};

Pool& pool() {
    // Never destroyed: workers end by themselves when the process exits and
    // closes their channels.
    static Pool* instance = new Pool;
    return *instance;
}

Bytes encode_request(const Job& job, const Limits& limits, JobRunner runner) {
    RequestHeader header{};
    header.runner = runner;
    header.kind = static_cast<std::uint8_t>(job.kind);
    header.page = job.page;
    header.last_page = job.last_page;
    header.width = job.width;
    header.column = job.column;
    header.row = job.row;
    header.quality = job.quality;
    header.cpu_seconds = limits.cpu_seconds;
    header.memory_bytes = limits.memory_bytes;
    auto length = static_cast<std::uint32_t>(sizeof header + job.pdf.size());
    Bytes frame(sizeof length + sizeof header);
    std::memcpy(frame.data(), &length, sizeof length);
    std::memcpy(frame.data() + sizeof length, &header, sizeof header);
    frame.insert(frame.end(), job.pdf.begin(), job.pdf.end());
    return frame;
}

bool send_all(int fd, const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL: a dead worker must not raise SIGPIPE in the service.
        ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

enum class ReadEnd { done, closed, timed_out };

ReadEnd read_until(int fd, std::uint8_t* out, std::size_t size,
                   std::chrono::steady_clock::time_point deadline) {
    while (size > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return ReadEnd::timed_out;
        pollfd wait_for{fd, POLLIN, 0};
        int ready = ::poll(&wait_for, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno != EINTR) return ReadEnd::closed;
        if (ready <= 0) continue;
        ssize_t got = ::read(fd, out, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return ReadEnd::closed;
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return ReadEnd::done;
}

}  // namespace

void confine_new_workers(std::optional<std::vector<std::string>> readable_folders) {
    pool().confine(std::move(readable_folders));
}

Result<Bytes> run_in_worker(const Job& job, const Limits& limits, JobRunner runner) {
    const Bytes request = encode_request(job, limits, runner);
    const auto deadline = std::chrono::steady_clock::now() + limits.wall_time;
    std::unique_ptr<Worker> worker;
    std::uint8_t header[header_size];
    ReadEnd end = ReadEnd::closed;
    // An idle worker may have been killed from outside (or by the kernel)
    // before it saw the request; the request then goes to a fresh worker once.
    for (int attempt = 0;; ++attempt) {
        Result<std::unique_ptr<Worker>> taken = pool().take();
        if (!taken) return taken.error();
        worker = std::move(taken).value();
        end = send_all(worker->channel, request) ? read_until(worker->channel, header, header_size, deadline)
                                                 : ReadEnd::closed;
        if (end != ReadEnd::closed) break;
        int status = 0;
        Error error = worker->end_with_error(false, &status);
        pool().discard(std::move(worker));
        bool killed_from_outside = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (attempt > 0 || !killed_from_outside) return error;
    }
    std::uint64_t size = end == ReadEnd::done ? payload_size(header) : 0;
    if (end == ReadEnd::done && size > limits.max_output_bytes) {
        worker->end_with_error(true);
        pool().discard(std::move(worker));
        return Error{ErrorKind::out_of_memory, "renderer answer is too large"};
    }
    Bytes payload(static_cast<std::size_t>(size));
    if (end == ReadEnd::done) end = read_until(worker->channel, payload.data(), payload.size(), deadline);
    if (end != ReadEnd::done) {
        Error error = worker->end_with_error(end == ReadEnd::timed_out);
        pool().discard(std::move(worker));
        if (end == ReadEnd::timed_out) {
            return Error{ErrorKind::timed_out, "renderer ran past its time limit"};
        }
        return error;
    }

    Result<Bytes> answer = payload;
    if (header[0] != 0) {
        auto kind = header[1] <= static_cast<std::uint8_t>(ErrorKind::io_error)
                        ? static_cast<ErrorKind>(header[1])
                        : ErrorKind::crashed;
        answer = Error{kind, std::string(payload.begin(), payload.end())};
    }
    // A worker that hit its memory limit may hold a damaged heap; start afresh.
    bool retire = ++worker->jobs >= jobs_per_worker ||
                  (!answer.ok() && answer.error().kind == ErrorKind::out_of_memory);
    if (retire) {
        pool().discard(std::move(worker));
    } else {
        pool().give_back(std::move(worker));
    }
    return answer;
}

}  // namespace quillmere::render::detail
