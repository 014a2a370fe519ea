// What every render worker does on its side of the fork: limits, a clean
// descriptor table and signal state, and the answer frame.
#include "sandbox.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace quillmere::render::detail {

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

static std::size_t current_address_space() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long pages = 0;
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

void apply_limits(const Limits& limits) {
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    // Soft limits only, counted from what the process has used so far, so a
    // long-lived worker can set them again for each job.
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    rlim_t cpu = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1) +
                 static_cast<rlim_t>(limits.cpu_seconds > 0 ? limits.cpu_seconds : 1);
    rlimit cpu_limit{};
    ::getrlimit(RLIMIT_CPU, &cpu_limit);
    cpu_limit.rlim_cur = std::min(cpu, cpu_limit.rlim_max);
    ::setrlimit(RLIMIT_CPU, &cpu_limit);
    // The child inherits the caller's mappings (thread stacks, libraries), so
    // the budget is added to what is already mapped.
    rlim_t memory = static_cast<rlim_t>(current_address_space() + limits.memory_bytes);
    rlimit memory_limit{};
    ::getrlimit(RLIMIT_AS, &memory_limit);
    memory_limit.rlim_cur = std::min(memory, memory_limit.rlim_max);
    ::setrlimit(RLIMIT_AS, &memory_limit);
}

void prepare_child(int channel) {
    // Keep only stdio and the channel (as fd 3): inherited client sockets must
    // not stay open while a slow child runs.
    if (channel != 3 && ::dup2(channel, 3) < 0) ::_exit(120);
    ::syscall(SYS_close_range, 4U, ~0U, 0U);
    // The service's own signal handlers and blocked signals mean nothing here;
    // SIGXCPU in particular must be able to end the process.
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (signal_number != SIGKILL && signal_number != SIGSTOP) ::signal(signal_number, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Unwinding a bad_alloc with no memory left can crawl for seconds; leave at
    // once with a status the parent reads as out of memory.
    std::set_new_handler([] { ::_exit(exit_out_of_memory); });
}

Bytes encode_answer(const Result<Bytes>& result) {
    Bytes frame(header_size);
    const std::uint8_t* payload = nullptr;
    std::uint64_t size = 0;
    if (result.ok()) {
        payload = result.value().data();
        size = result.value().size();
    } else {
        frame[0] = 1;
        frame[1] = static_cast<std::uint8_t>(result.error().kind);
        payload = reinterpret_cast<const std::uint8_t*>(result.error().message.data());
        size = result.error().message.size();
    }
    std::memcpy(frame.data() + 2, &size, sizeof size);
    frame.resize(header_size + size);
    if (size > 0) std::memcpy(frame.data() + header_size, payload, size);
    return frame;
}

std::uint64_t payload_size(const std::uint8_t* header) {
    std::uint64_t size = 0;
    std::memcpy(&size, header + 2, sizeof size);
    return size;
}

Error error_from_status(int status) {
    if (WIFSIGNALED(status)) {
        int signal_number = WTERMSIG(status);
        if (signal_number == SIGXCPU) {
            return Error{ErrorKind::timed_out, "renderer ran past its CPU limit"};
        }
        if (signal_number == SIGKILL) {
            // Not ours (we report our own kills as timeouts): the kernel's
            // out-of-memory killer or someone outside.
            return Error{ErrorKind::crashed, "renderer was killed"};
        }
        return Error{ErrorKind::crashed,
                     std::string("renderer died: ") + ::strsignal(signal_number)};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == exit_out_of_memory) {
        return Error{ErrorKind::out_of_memory, "renderer ran past its memory limit"};
    }
    return Error{ErrorKind::crashed, "renderer failed"};
}

}  // namespace quillmere::render::detail
