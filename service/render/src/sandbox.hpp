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

// Shared by one-off children and long-lived workers.

// Answer frame: 1 byte status (0 ok, 1 error), 1 byte error kind, 8 bytes
// payload length, then the payload (image bytes or error text).
inline constexpr std::size_t header_size = 10;
inline constexpr int exit_out_of_memory = 121;

bool write_all(int fd, const std::uint8_t* data, std::size_t size);
Bytes encode_answer(const Result<Bytes>& result);
std::uint64_t payload_size(const std::uint8_t* header);
// Moves the channel to fd 3, closes every other inherited descriptor beyond
// stdio, and makes allocation failure end the process at once.
void prepare_child(int channel);
// Core dumps off; CPU and address-space soft limits counted from now.
void apply_limits(const Limits& limits);
// The error for a child that ended with this waitpid status.
Error error_from_status(int status);

}  // namespace quillmere::render::detail
