/*
 * Starts an external program with one address through GIO and waits for it without blocking,
 * turning how it ended into a LaunchResult. launch either reports a start failure to `done` at
 * once or hands a heap RunningLaunch to the async wait, and on_exited takes that object back, so
 * `done` runs once per started launch.
 */
#include "gtk/system_launcher.hpp"

#include <gio/gio.h>

#include <memory>

#include "gtk/gobject_ptr.hpp"

namespace quillmere {

namespace {

// Carries the program name for messages and the callback from launch to on_exited across the async
// wait.
struct RunningLaunch {
    std::string program;
    LaunchDone done;
};

// A normal exit with status 0 is success; a status such as 1 gives "<program> failed with exit
// status 1"; otherwise the process was ended by a signal and its number is reported.
LaunchResult outcome(GSubprocess* process, const std::string& program) {
    if (g_subprocess_get_if_exited(process)) {
        const int status = g_subprocess_get_exit_status(process);
        if (status == 0) return Done{};
        return unexpected(program + " failed with exit status " + std::to_string(status));
    }
    return unexpected(program + " was ended by signal " + std::to_string(g_subprocess_get_term_sig(process)));
}

void on_exited(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back ownership of the RunningLaunch allocated in launch, so it is freed on every
    // return path, including the early error return.
    std::unique_ptr<RunningLaunch> launch(static_cast<RunningLaunch*>(data));
    GSubprocess* process = G_SUBPROCESS(source);
    GError* error = nullptr;
    if (!g_subprocess_wait_finish(process, result, &error)) {
        GErrorPtr owned(error);
        // The wait itself failed, so no exit status is known and GIO's error text is reported
        // instead.
        return launch->done(unexpected("failed to wait for " + launch->program + ": " + owned->message));
    }
    launch->done(outcome(process, launch->program));
}

}  // namespace

void SystemLauncher::launch(const std::string& address, LaunchDone done) {
    const char* const argv[] = {program_.c_str(), address.c_str(), nullptr};
    GError* error = nullptr;
    // Standard input is /dev/null unless asked otherwise, and GIO closes every
    // other descriptor in the child.
    GObjectPtr<GSubprocess> process(g_subprocess_newv(
        argv, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE),
        &error));
    if (!process) {
        GErrorPtr owned(error);
        return done(unexpected("failed to run " + program_ + ": " + owned->message));
    }
    // The wait holds its own reference to the process until the callback ran.
    g_subprocess_wait_async(process.get(), nullptr, on_exited, new RunningLaunch{program_, std::move(done)});
}

}  // namespace quillmere
