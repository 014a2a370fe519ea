/*
 * Builds a minimal perfect hash by hash and displace. Every key is hashed once, keys are grouped
 * into about n/2 buckets, and buckets are placed fullest first: each gets the first seed from 1
 * upward that sends all its keys to distinct free slots. The result holds one seed per bucket and
 * the slot chosen for each key.
 */
#include "core/perfect_hash.hpp"

#include <algorithm>
#include <numeric>

namespace quillmere {

namespace {
// Bounds the seed search per bucket, so a bucket that can never be placed ends the build instead
// of looping.
constexpr std::uint32_t max_seed = 1u << 24;
}

std::optional<PerfectHash> build_perfect_hash(const std::vector<std::string_view>& keys) {
    const std::size_t n = keys.size();
    // No keys gives empty seed and slot tables.
    if (n == 0) return PerfectHash{};
    // Five keys give 2 buckets; one key still gives 1, since 1 / 2 is 0.
    const std::size_t bucket_count = std::max<std::size_t>(1, n / 2);

    std::vector<std::uint64_t> hashes(n);
    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t i = 0; i < n; ++i) {
        hashes[i] = key_hash(keys[i]);
        buckets[hash_bucket(hashes[i], bucket_count)].push_back(i);
    }

    // Place the fullest buckets first, while most slots are still free.
    std::vector<std::size_t> order(bucket_count);
    std::iota(order.begin(), order.end(), 0);
    // Ties keep ascending bucket order, so the same keys always give the same seeds.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

    PerfectHash result;
    result.seeds.assign(bucket_count, 0);
    result.slot_of_key.assign(n, 0);
    std::vector<bool> taken(n, false);
    std::vector<std::size_t> trial;

    for (std::size_t bucket : order) {
        const auto& members = buckets[bucket];
        if (members.empty()) continue;
        bool placed = false;
        // Seeds start at 1, so a seed of 0 is left only on empty buckets.
        for (std::uint32_t seed = 1; seed < max_seed && !placed; ++seed) {
            trial.clear();
            for (std::size_t key_index : members) {
                std::size_t slot = hash_slot(hashes[key_index], seed, n);
                // A slot already taken, or already chosen by an earlier key of this bucket, ends
                // the trial early.
                if (taken[slot] || std::find(trial.begin(), trial.end(), slot) != trial.end()) break;
                trial.push_back(slot);
            }
            // A shorter trial means a collision; nothing was marked taken yet, so the next seed
            // starts clean.
            if (trial.size() != members.size()) continue;
            for (std::size_t i = 0; i < members.size(); ++i) {
                taken[trial[i]] = true;
                result.slot_of_key[members[i]] = trial[i];
            }
            result.seeds[bucket] = seed;
            placed = true;
        }
        if (!placed) return std::nullopt;  // only with duplicate keys in practice
    }
    return result;
}

}  // namespace quillmere
