// Built-in asset lookup: hash lookup plus decompression against bare Brotli
// decompression of the same stored bytes, over every key of the real table.
#include <benchmark/benchmark.h>

#include "core/asset_table.hpp"

namespace {

using quillmere::builtin_assets;

std::vector<std::string> all_keys() {
    std::vector<std::string> keys;
    for (const auto& record : builtin_assets().records()) keys.emplace_back(record.key);
    return keys;
}

}  // namespace

static void lookup_and_decompress(benchmark::State& state) {
    const auto keys = all_keys();
    for (auto _ : state)
        for (const auto& key : keys) benchmark::DoNotOptimize(builtin_assets().find(key));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(lookup_and_decompress);

static void bare_decompress(benchmark::State& state) {
    std::vector<std::span<const unsigned char>> values;
    for (const auto& record : builtin_assets().records())
        values.push_back(builtin_assets().blob().subspan(record.offset, record.size));
    for (auto _ : state)
        for (const auto& value : values) benchmark::DoNotOptimize(quillmere::brotli_decompress(value));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}
BENCHMARK(bare_decompress);

static void lookup_only(benchmark::State& state) {
    const auto keys = all_keys();
    for (auto _ : state)
        for (const auto& key : keys) benchmark::DoNotOptimize(builtin_assets().find_record(key));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(lookup_only);

BENCHMARK_MAIN();
