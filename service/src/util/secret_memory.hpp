// A key kept apart from the heap, in pages of its own: left out of core dumps
// and read as zeros by every child forked from this process (the page
// renderers), whatever that child goes on to run.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace quillmere::service {

class SecretMemory {
public:
    /**
     * Reads the key from `path`, or when the file is missing or shorter than
     * `min_size` makes a new random one and writes it there owner-only. The key
     * never passes through the heap on the way.
     */
    static SecretMemory load_or_create(const std::filesystem::path& path, std::size_t min_size);

    SecretMemory(SecretMemory&& other) noexcept;
    SecretMemory& operator=(SecretMemory&&) = delete;
    SecretMemory(const SecretMemory&) = delete;
    SecretMemory& operator=(const SecretMemory&) = delete;
    ~SecretMemory();

    std::string_view view() const { return {data_, size_}; }

private:
    SecretMemory();
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace quillmere::service
