/*
 * Runs a launcher program for one address and waits for it to end. The child gets /dev/null for
 * its standard streams, has every other descriptor closed, and receives the program name and the
 * address as its only arguments. A spawn, wait, non-zero exit or signal each becomes an error text
 * naming the program.
 */
#include "core/launcher.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace quillmere {

namespace {

/** Owns posix_spawn's file actions so every path out releases them. */
class SpawnActions {
public:
    // Init and destroy are paired in constructor and destructor, so every return from `launch`
    // frees the actions.
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

Expected<Done, std::string> SystemLauncher::launch(const std::string& address) {
    SpawnActions actions;
    // The launcher gets nothing from us but its arguments: no input, no output,
    // and none of the host's other descriptors.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(actions.get(), fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    // Closes descriptors 3 and above in the child only; the host's own stay open.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);

    std::vector<char*> argv{program_.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t child = 0;
    // The `p` variant searches PATH for the program; the child inherits the host's environment.
    const int spawn_error = posix_spawnp(&child, program_.c_str(), actions.get(), nullptr, argv.data(), environ);
    if (spawn_error != 0)
        return unexpected("failed to run " + program_ + ": " + std::strerror(spawn_error));

    int status = 0;
    // A wait interrupted by a signal is retried; any other wait error is returned at once.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return unexpected("failed to wait for " + program_ + ": " + std::strerror(errno));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Done{};
    // An exit code of 2, for example, reads "<program> failed with exit status 2".
    if (WIFEXITED(status))
        return unexpected(program_ + " failed with exit status " + std::to_string(WEXITSTATUS(status)));
    return unexpected(program_ + " was ended by signal " + std::to_string(WTERMSIG(status)));
}

}  // namespace quillmere
