/*
 * Wraps OpenSSL and libsodium for the service's tokens, digests and password hashes. Tokens are
 * OpenSSL random bytes in the unpadded URL-safe base64 defined here, which decodes through the
 * same alphabet. Password hashing and uniform random numbers use libsodium, which ensure_sodium
 * starts once per process.
 */
#include "util/crypto.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sodium.h>

#include <array>
#include <stdexcept>

namespace quillmere::service {

namespace {

void ensure_sodium() {
    // The static is initialised once, even under concurrent first calls; if sodium_init failed,
    // every later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium failed to start");
}

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

}  // namespace

std::string random_token(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("random generator failed");
    // For example, 32 bytes are 256 bits and encode as 43 characters: 42 full six-bit groups plus
    // one from the last 4 bits.
    return base64url_encode(raw);
}

std::uint32_t random_below(std::uint32_t upper) {
    ensure_sodium();
    return randombytes_uniform(upper);
}

std::string sha256_hex(std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string hmac_sha256(std::string_view key, std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), digest.data(), &length);
    // The result is the raw digest bytes, 32 for SHA-256, not hex.
    return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

std::string base64url_encode(std::string_view data) {
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char c : data) {
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += alphabet[(buffer >> bits) & 63];
        }
    }
    // The leftover 2 or 4 bits are shifted to the top of a last group, with no padding. "M"
    // (01001101) gives 010011, then 01 shifted to 010000, which is "TQ".
    if (bits > 0) out += alphabet[(buffer << (6 - bits)) & 63];
    return out;
}

std::string base64url_decode(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    // A single leftover character holds only six bits, less than a byte, so the encoder never
    // produces that length.
    if (text.size() % 4 == 1) throw std::invalid_argument("bad base64 length");
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        const auto value = alphabet.find(c);
        if (value == std::string_view::npos) throw std::invalid_argument("bad base64 character");
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        // Fewer than eight bits left at the end are the encoder's fill and are dropped. "TQ" gives
        // 12 bits: one byte, 'M', plus four dropped.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 255);
        }
    }
    return out;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
    // Only the length check can end early, so timing may reveal the lengths but not where
    // equal-length inputs differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string hash_password(std::string_view password) {
    ensure_sodium();
    std::array<char, crypto_pwhash_STRBYTES> out{};
    // The result string carries the salt and cost parameters, which verify_password reads back
    // from stored_hash.
    if (crypto_pwhash_str(out.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out.data();
}

bool verify_password(const std::string& stored_hash, std::string_view password) {
    ensure_sodium();
    return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace quillmere::service
