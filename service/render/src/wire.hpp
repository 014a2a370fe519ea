// The byte layout of the text and outline answers that cross the worker
// channel. The reader trusts nothing: a worker may have been taken over by the
// PDF it read, so every count and length is checked against what is left.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "render/pages.hpp"

namespace quillmere::render::detail {

class ByteWriter {
public:
    void u32(std::uint32_t value) { put(&value, sizeof value); }
    void f32(float value) { put(&value, sizeof value); }
    void text(const std::string& value) {
        u32(static_cast<std::uint32_t>(value.size()));
        put(value.data(), value.size());
    }
    Bytes take() { return std::move(bytes_); }

private:
    void put(const void* data, std::size_t size) {
        const auto* from = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), from, from + size);
    }
    Bytes bytes_;
};

class ByteReader {
public:
    explicit ByteReader(const Bytes& bytes) : bytes_(bytes) {}

    std::uint32_t u32() {
        std::uint32_t value = 0;
        get(&value, sizeof value);
        return value;
    }
    float f32() {
        float value = 0;
        get(&value, sizeof value);
        return value;
    }
    // Text of at most max_bytes; longer marks the answer as broken.
    std::string text(std::size_t max_bytes) {
        const std::uint32_t size = u32();
        if (size > max_bytes || size > left()) {
            broken_ = true;
            return {};
        }
        std::string value(reinterpret_cast<const char*>(bytes_.data() + at_), size);
        at_ += size;
        return value;
    }
    // A count of items each at least item_bytes long; more than fit marks the answer as broken.
    std::uint32_t count(std::size_t item_bytes) {
        const std::uint32_t value = u32();
        if (static_cast<std::uint64_t>(value) * item_bytes > left()) broken_ = true;
        return broken_ ? 0 : value;
    }
    bool complete() const { return !broken_ && at_ == bytes_.size(); }
    bool broken() const { return broken_; }

private:
    std::size_t left() const { return bytes_.size() - at_; }
    void get(void* out, std::size_t size) {
        if (broken_ || size > left()) {
            broken_ = true;
            return;
        }
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
    }
    const Bytes& bytes_;
    std::size_t at_ = 0;
    bool broken_ = false;
};

}  // namespace quillmere::render::detail
