/*
 * Keeps a signing key in one anonymous page mapped outside the heap. load_or_create maps the page
 * through the private constructor and reads the key file straight into it. When the file is
 * missing or too short, it fills the page with 64 fresh base64url characters and writes them back
 * owner-only. The page is marked to stay out of core dumps and to be wiped in forked children, and
 * the destructor zeroes it before unmapping.
 */
#include "util/secret_memory.hpp"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace quillmere::service {

namespace {

// Wiping and unmapping use this size, and a longer key file is read only up to it.
constexpr std::size_t kCapacity = 4096;  // one page; keys are far shorter
// Being a multiple of three, make_key encodes whole three-byte groups: 48 / 3 × 4 = 64 characters,
// with no padding ever needed.
constexpr std::size_t kRandomBytes = 48;  // written as 64 base64url characters
// The 64 URL-safe base64 characters, indexed by a 6-bit value.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Reads up to `capacity` bytes of the file into `out`; -1 when it cannot be opened.
ssize_t read_file(const std::filesystem::path& path, char* out, std::size_t capacity) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::size_t total = 0;
    // read may return fewer bytes than asked, so it loops. An interrupted read is retried, and end
    // of file or any other error stops with what was read so far.
    while (total < capacity) {
        const ssize_t got = ::read(fd, out + total, capacity - total);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return static_cast<ssize_t>(total);
}

// Base64url of fresh random bytes, written straight into `out` (64 characters).
std::size_t make_key(char* out) {
    std::array<unsigned char, kRandomBytes> raw{};
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) throw std::runtime_error("random generator failed");
    std::size_t size = 0;
    for (std::size_t i = 0; i < raw.size(); i += 3) {
        // Three bytes make a 24-bit group, cut into four 6-bit indexes at shifts 18, 12, 6 and 0;
        // bytes FF 00 00 give indexes 63, 48, 0, 0, written _wAA.
        const std::uint32_t group = (raw[i] << 16) | (raw[i + 1] << 8) | raw[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out[size++] = kAlphabet[(group >> shift) & 63];
    }
    // The raw random bytes are wiped from the stack once encoded.
    OPENSSL_cleanse(raw.data(), raw.size());
    return size;
}

void write_key(const std::filesystem::path& path, std::string_view key) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write the signing key");
    // A short write counts as a failure, reported only after the descriptor is synced and closed.
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ::fsync(fd);
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write the signing key");
}

}  // namespace

SecretMemory::SecretMemory() {
    void* pages = ::mmap(nullptr, kCapacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::runtime_error("cannot map memory for the signing key");
    data_ = static_cast<char*>(pages);
    capacity_ = kCapacity;
    ::madvise(data_, capacity_, MADV_DONTDUMP);
    if (::madvise(data_, capacity_, MADV_WIPEONFORK) != 0)
        std::cerr << "quillmere-service: this kernel cannot hide the signing key from page renderers\n";
}

// The source is left null so its destructor returns at once.
SecretMemory::SecretMemory(SecretMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)), capacity_(std::exchange(other.capacity_, 0)) {}

SecretMemory::~SecretMemory() {
    if (!data_) return;
    // The whole page is zeroed, not just the size_ bytes in use.
    OPENSSL_cleanse(data_, capacity_);
    ::munmap(data_, capacity_);
}

SecretMemory SecretMemory::load_or_create(const std::filesystem::path& path, std::size_t min_size) {
    SecretMemory secret;
    const ssize_t read = read_file(path, secret.data_, secret.capacity_);
    // A missing file gives -1 and a short one fewer than min_size bytes; either way a new key is
    // made.
    if (read >= static_cast<ssize_t>(min_size)) {
        secret.size_ = static_cast<std::size_t>(read);
        return secret;
    }
    // Bytes left by a short read are wiped before the new key is written over the start of the
    // page.
    OPENSSL_cleanse(secret.data_, secret.capacity_);
    secret.size_ = make_key(secret.data_);
    write_key(path, secret.view());
    return secret;
}

}  // namespace quillmere::service
