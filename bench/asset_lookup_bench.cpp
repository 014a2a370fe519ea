// Built-in asset lookup: hash lookup plus decompression against bare Brotli
// decompression of the same stored bytes, over every key of the real table,
// in the same run. Prints the ratio and the lookup time alone per key.
#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <string>

#include "core/asset_table.hpp"

namespace {

using quillmere::builtin_assets;

std::vector<std::string> all_keys() {
    std::vector<std::string> keys;
    for (const auto& record : builtin_assets().records()) keys.emplace_back(record.key);
    return keys;
}

// Calls find for every key on each pass; per the file's header this is the hash lookup plus
// decompression. Items processed counts keys, so the reported rate is per asset, not per pass.
void lookup_and_decompress(benchmark::State& state) {
    const auto keys = all_keys();
    for (auto _ : state)
        for (const auto& key : keys) benchmark::DoNotOptimize(builtin_assets().find(key));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(lookup_and_decompress);

// Slices each record's stored bytes out of the shared blob by offset and size before timing
// starts, so the timed loop runs only brotli_decompress on the same bytes a lookup would reach.
void bare_decompress(benchmark::State& state) {
    std::vector<std::span<const unsigned char>> values;
    for (const auto& record : builtin_assets().records())
        values.push_back(builtin_assets().blob().subspan(record.offset, record.size));
    for (auto _ : state)
        for (const auto& value : values) benchmark::DoNotOptimize(quillmere::brotli_decompress(value));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}
BENCHMARK(bare_decompress);

// Times find_record alone. main divides its time per pass by the key count to give a per-key
// figure.
void lookup_only(benchmark::State& state) {
    const auto keys = all_keys();
    for (auto _ : state)
        for (const auto& key : keys) benchmark::DoNotOptimize(builtin_assets().find_record(key));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(lookup_only);

/** Prints the usual table and keeps the time per iteration of each benchmark. */
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Keeps only plain iteration runs with a nonzero iteration count, which avoids dividing by
    // zero. Runs are keyed by benchmark name, so a repeated run overwrites the earlier time.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds_per_iteration[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds_per_iteration;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& times = reporter.seconds_per_iteration;
    // Example: if lookup_only took 4e-6 s per pass over 50 keys, the printout is 4e-6 / 50 * 1e9 =
    // 80 ns per key.
    const double keys = static_cast<double>(builtin_assets().size());
    // Each figure is printed only when its benchmarks actually ran, since a benchmark filter on
    // the command line can leave either one out.
    if (times.contains("lookup_and_decompress") && times.contains("bare_decompress") && keys > 0) {
        std::cout << "assets in table: " << builtin_assets().size() << "\n"
                  << "lookup+decompress / bare decompress: " << times["lookup_and_decompress"] / times["bare_decompress"]
                  << " (goal <= 1.10)\n";
    }
    if (times.contains("lookup_only") && keys > 0)
        std::cout << "lookup alone: " << times["lookup_only"] / keys * 1e9 << " ns per key (goal < 100)\n";
    benchmark::Shutdown();
    return 0;
}
