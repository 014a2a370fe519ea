// Hash-and-displace perfect hashing over a fixed key set.
// Keys fall into buckets by a first hash; each bucket then gets the smallest
// seed that places all of its keys into free slots. A lookup costs two hashes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillmere {

/** FNV-1a over the key, mixed with the seed and finished with a strong avalanche. */
constexpr std::uint64_t seeded_hash(std::string_view key, std::uint64_t seed) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ (seed * 0x9e3779b97f4a7c15ULL);
    for (unsigned char c : key) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

/** Bucket of a key among `bucket_count` first-level buckets. */
constexpr std::size_t hash_bucket(std::string_view key, std::size_t bucket_count) {
    return static_cast<std::size_t>(seeded_hash(key, 0) % bucket_count);
}

/** Slot of a key among `slot_count` slots, given its bucket's seed. */
constexpr std::size_t hash_slot(std::string_view key, std::uint32_t seed, std::size_t slot_count) {
    return static_cast<std::size_t>(seeded_hash(key, seed) % slot_count);
}

struct PerfectHash {
    std::vector<std::uint32_t> seeds;  // one per bucket
    std::vector<std::size_t> slot_of_key;  // slot chosen for each input key
};

/** Builds a minimal perfect hash (slots == keys) for distinct keys; nullopt if none was found. */
std::optional<PerfectHash> build_perfect_hash(const std::vector<std::string_view>& keys);

}  // namespace quillmere
