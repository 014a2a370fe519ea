// Amounts are whole Rials in 64-bit integers.
#pragma once

#include <cstdint>

namespace quillmere::service {

/** The largest amount the service stores for a price or a balance: far below 2^63. */
constexpr std::int64_t kMaxRials = 1'000'000'000'000'000;

}  // namespace quillmere::service
