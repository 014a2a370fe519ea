// Runs a job in a forked child under CPU, memory and wall-clock limits and
// carries its result back through a pipe. The child never returns into the
// caller's code: it ends with _exit whatever the job does.
#pragma once

#include <functional>

#include "render/pages.hpp"

namespace quillmere::render::detail {

using ChildJob = std::function<Result<Bytes>()>;

// The job's Result, or timed_out / out_of_memory / crashed / io_error when the
// child was killed, died or broke the pipe protocol.
Result<Bytes> run_limited(const Limits& limits, const ChildJob& job);

}  // namespace quillmere::render::detail
