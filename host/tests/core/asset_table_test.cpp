/*
 * Tests the perfect hash that places asset keys in slots, the table's exact-key lookup with
 * decompression of stored values, and that corrupt or truncated compressed values read as absent
 * rather than as partial data.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/asset_table.hpp"
#include "core/perfect_hash.hpp"
#include "core/test_assets.hpp"

namespace quillmere {
namespace {

std::string as_text(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

// For each size, the slots must all differ (a set of `count` elements). Recomputing bucket, then
// seed, then slot from each key must give the slot recorded for it. Sizes 1 to 3 cover tiny tables
// and 500 a large one.
TEST(PerfectHash, PlacesEveryKeyInItsOwnSlotForManyKeySetSizes) {
    for (std::size_t count : {1u, 2u, 3u, 79u, 500u}) {
        std::vector<std::string> owned;
        for (std::size_t i = 0; i < count; ++i) owned.push_back("/assets/chunk-" + std::to_string(i) + ".js");
        std::vector<std::string_view> keys(owned.begin(), owned.end());
        auto hash = build_perfect_hash(keys);
        ASSERT_TRUE(hash) << count;
        std::set<std::size_t> slots(hash->slot_of_key.begin(), hash->slot_of_key.end());
        EXPECT_EQ(slots.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            auto seed = hash->seeds[hash_bucket(key_hash(keys[i]), hash->seeds.size())];
            EXPECT_EQ(hash_slot(key_hash(keys[i]), seed, count), hash->slot_of_key[i]);
        }
    }
}

TEST(AssetTable, FindsExactKeysOnlyAndDecompressesLargeFiles) {
    std::string large;
    std::mt19937 random(7);
    // Letters come from a fixed seed, so the 100,000-byte file is the same on every run.
    for (int i = 0; i < 100'000; ++i) large.push_back(static_cast<char>('a' + random() % 26));
    testing::TestAssets assets({{"/index.html", "<html>entry</html>"}, {"/assets/big.js", large}});
    auto table = assets.table();

    EXPECT_EQ(as_text(*table.find("/index.html")), "<html>entry</html>");
    EXPECT_EQ(as_text(*table.find("/assets/big.js")), large);
    using namespace std::string_view_literals;
    // Lookup is exact. A missing leading slash, a shorter key, a case change, the empty key and a
    // trailing NUL byte must all miss.
    for (std::string_view miss : {"index.html"sv, "/index.htm"sv, "/INDEX.HTML"sv, ""sv, "/index.html\0"sv}) {
        EXPECT_FALSE(table.find(miss)) << miss;
    }
}

TEST(AssetTable, TreatsCorruptOrTruncatedValuesAsAbsent) {
    testing::TestAssets assets({{"/index.html", "entry"}, {"/broken.js", "console.log('x')"}});
    assets.corrupt("/broken.js");
    EXPECT_FALSE(assets.table().find("/broken.js"));
    EXPECT_TRUE(assets.table().find("/index.html"));

    // Dropping the last byte truncates an otherwise valid stream. Both that and an empty input
    // must fail to decompress.
    auto stream = testing::brotli_compress(std::string(20'000, 'q') + "tail");
    stream.pop_back();
    EXPECT_FALSE(brotli_decompress(stream));
    EXPECT_FALSE(brotli_decompress({}));
}

}  // namespace
}  // namespace quillmere
