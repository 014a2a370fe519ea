// Random values, digests, encodings and password hashing used by the service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere::service {

/** `bytes` random bytes from the system's generator, URL-safe base64 without padding. */
std::string random_token(std::size_t bytes = 32);

/** A uniformly random number in [0, upper). */
std::uint32_t random_below(std::uint32_t upper);

std::string sha256_hex(std::string_view data);
std::string hmac_sha256(std::string_view key, std::string_view data);

std::string base64url_encode(std::string_view data);
/** Decodes URL-safe base64 (padding optional); throws std::invalid_argument on bad input. */
std::string base64url_decode(std::string_view text);

/** Compares without leaking where two secrets differ. */
bool constant_time_equal(std::string_view a, std::string_view b);

/** Argon2id hash in libsodium's self-describing text form. */
std::string hash_password(std::string_view password);
bool verify_password(const std::string& stored_hash, std::string_view password);

}  // namespace quillmere::service
