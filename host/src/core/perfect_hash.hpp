// Hash-and-displace perfect hashing over a fixed key set.
// Keys fall into buckets by their hash; each bucket then gets the smallest
// seed that places all of its keys into free slots. A lookup reads the key once
// (eight bytes per step) and remixes that hash with its bucket's seed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillmere {

/** Spreads the bits of a 64-bit value over the whole word. */
constexpr std::uint64_t mix_bits(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

/** One hash per key, eight bytes per step; bucket and slot are both derived from it. */
constexpr std::uint64_t key_hash(std::string_view key) {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ key.size();
    std::size_t i = 0;
    auto word_at = [&](std::size_t at, std::size_t count) {
        std::uint64_t word = 0;
        for (std::size_t b = 0; b < count; ++b) word |= std::uint64_t(static_cast<unsigned char>(key[at + b])) << (8 * b);
        return word;
    };
    for (; i + 8 <= key.size(); i += 8) {
        h = (h ^ word_at(i, 8)) * 0x100000001b3ULL;
        h ^= h >> 29;
    }
    if (i < key.size()) h = (h ^ word_at(i, key.size() - i)) * 0x100000001b3ULL;
    return mix_bits(h);
}

/** Maps a hash onto [0, count) with a multiply instead of a division. */
constexpr std::size_t reduce(std::uint64_t h, std::size_t count) {
    __extension__ using wide = unsigned __int128;
    return static_cast<std::size_t>((static_cast<wide>(h) * count) >> 64);
}

/** Bucket of a key (given its hash) among `bucket_count` first-level buckets. */
constexpr std::size_t hash_bucket(std::uint64_t hash, std::size_t bucket_count) { return reduce(hash, bucket_count); }

/** Slot of a key (given its hash) among `slot_count` slots, given its bucket's seed. */
constexpr std::size_t hash_slot(std::uint64_t hash, std::uint32_t seed, std::size_t slot_count) {
    return reduce(mix_bits(hash ^ (seed * 0x9e3779b97f4a7c15ULL)), slot_count);
}

struct PerfectHash {
    std::vector<std::uint32_t> seeds;  // one per bucket
    std::vector<std::size_t> slot_of_key;  // slot chosen for each input key
};

/** Builds a minimal perfect hash (slots == keys) for distinct keys; nullopt if none was found. */
std::optional<PerfectHash> build_perfect_hash(const std::vector<std::string_view>& keys);

}  // namespace quillmere
