// Helpers for the worker side of a fork (see worker.hpp): limits, descriptor
// and signal hygiene, and the frame that carries a job's answer back.
#pragma once

#include "render/pages.hpp"

namespace quillmere::render::detail {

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
