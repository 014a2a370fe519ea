// Page images: a first render (render worker, poppler, JPEG encode) against
// `pdftoppm -jpeg` of the same page at the same size and against poppler's
// render alone in this process; and a page answered from the disk cache.
#include <benchmark/benchmark.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <malloc.h>
#include <spawn.h>
#include <turbojpeg.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "render/render.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace quillmere::render;

constexpr int bench_page = 5;

// A demo book written once per run into a temporary folder.
struct Workspace {
    fs::path folder = fs::temp_directory_path() / "quillmere-render-bench";
    fs::path pdf = folder / "book.pdf";

    Workspace() {
        fs::remove_all(folder);
        fs::create_directories(folder);
        // BENCH_PDF names a real book to render instead of the demo one.
        if (const char* book = std::getenv("BENCH_PDF"); book != nullptr && *book != '\0') {
            fs::copy_file(book, pdf);
            return;
        }
        Result<Bytes> bytes = demo_pdf("Clinical Periodontology and Implant Dentistry", 12, 0x2a6f97);
        if (!bytes) throw std::runtime_error(bytes.error().message);
        std::ofstream out(pdf, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.value().data()),
                  static_cast<std::streamsize>(bytes.value().size()));
    }
    ~Workspace() { fs::remove_all(folder); }
};

const Workspace& workspace() {
    static bool warmed = warm_up().ok();
    static Workspace instance;
    benchmark::DoNotOptimize(warmed);
    return instance;
}

void run_command(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(arguments[0]);
}

// CPU seconds used by this process and its reaped children (pdftoppm runs):
// shown beside wall time because the machine is shared. Render workers live
// on between iterations, so the first-render figure is wall time only.
double cpu_seconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

void report_cpu(benchmark::State& state, double started) {
    state.counters["cpu_ms"] = benchmark::Counter(
        (cpu_seconds() - started) * 1000 / static_cast<double>(state.iterations()));
}

void ignore_message(const std::string&, void*) {}

}  // namespace

static void first_render_and_encode(benchmark::State& state) {
    const auto& space = workspace();
    PageSize size = state.range(0) == reading_width ? PageSize::reading : PageSize::thumb;
    std::size_t bytes = 0;
    for (auto _ : state) {
        Result<Bytes> jpeg = render_page_jpeg(space.pdf, bench_page, size);
        if (!jpeg) {
            state.SkipWithError(jpeg.error().message.c_str());
            break;
        }
        bytes = jpeg.value().size();
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(first_render_and_encode)->Arg(reading_width)->Arg(thumb_width)->Unit(benchmark::kMillisecond);

// The tiles a 1280 x 860 window on a 2x screen shows of a page at 300 %
// (7440 px wide): four columns by three rows from the page's top left, rendered
// one after another the way the service meets them on a cache miss; the time
// is for all twelve.
static void first_tile_render(benchmark::State& state) {
    const auto& space = workspace();
    std::size_t bytes = 0;
    int tiles = 0;
    for (auto _ : state) {
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column) {
                TileOptions options;
                options.tile = TileAt{tile_widths.back(), column, row};
                Result<Bytes> jpeg = render_tile_jpeg(space.pdf, bench_page, options);
                if (!jpeg) {
                    state.SkipWithError(jpeg.error().message.c_str());
                    return;
                }
                bytes += jpeg.value().size();
                ++tiles;
            }
        }
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes) / std::max(1, tiles);
}
BENCHMARK(first_tile_render)->Unit(benchmark::kMillisecond);

static void pdftoppm_jpeg(benchmark::State& state) {
    const auto& space = workspace();
    std::string page = std::to_string(bench_page);
    std::string out = (space.folder / "pdftoppm").string();
    double started = cpu_seconds();
    for (auto _ : state) {
        run_command({"pdftoppm", "-jpeg", "-f", page, "-l", page, "-scale-to-x",
                     std::to_string(state.range(0)), "-scale-to-y", "-1",
                     space.pdf.string(), out});
    }
    report_cpu(state, started);
}
BENCHMARK(pdftoppm_jpeg)->Arg(reading_width)->Arg(thumb_width)->Unit(benchmark::kMillisecond);

// Opening the document and rendering the page in this process, as the workers
// do it: poppler's own copy of the bitmap included.
poppler::image render_in_process(const fs::path& pdf, int width) {
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdf.string()));
    std::unique_ptr<poppler::page> page(document->create_page(bench_page - 1));
    poppler::rectf box = page->page_rect(poppler::crop_box);
    PageGeometry geometry = fit_page(box.width(), box.height(), width);
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_bgr24);
    return renderer.render_page(page.get(), geometry.dpi, geometry.dpi, 0, 0, geometry.width, geometry.height);
}

// Keep freed bitmaps in the heap as the workers do, so the in-process
// baselines never pay for fresh pages and the comparison stays strict.
void keep_heap_warm() {
    poppler::set_debug_error_function(ignore_message, nullptr);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// The render alone, no encoding: what the first render costs beyond this is
// the worker hand-off and the JPEG.
static void poppler_render_only(benchmark::State& state) {
    const auto& space = workspace();
    keep_heap_warm();
    double started = cpu_seconds();
    for (auto _ : state) {
        poppler::image image = render_in_process(space.pdf, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(image.const_data());
    }
    report_cpu(state, started);
}
BENCHMARK(poppler_render_only)->Arg(reading_width)->Arg(thumb_width)->Unit(benchmark::kMillisecond);

// The same render plus the service's JPEG settings (quality 85, 4:2:0, fast
// DCT) in this process: splits the first render's extra into encode and hand-off.
static void poppler_render_and_jpeg(benchmark::State& state) {
    const auto& space = workspace();
    keep_heap_warm();
    tjhandle encoder = tjInitCompress();
    double started = cpu_seconds();
    for (auto _ : state) {
        poppler::image image = render_in_process(space.pdf, static_cast<int>(state.range(0)));
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        tjCompress2(encoder, reinterpret_cast<const unsigned char*>(image.const_data()), image.width(),
                    image.bytes_per_row(), image.height(), TJPF_BGR, &jpeg, &size, TJSAMP_420, 85, TJFLAG_FASTDCT);
        benchmark::DoNotOptimize(jpeg);
        tjFree(jpeg);
    }
    report_cpu(state, started);
    tjDestroy(encoder);
}
BENCHMARK(poppler_render_and_jpeg)->Arg(reading_width)->Arg(thumb_width)->Unit(benchmark::kMillisecond);

// The encode alone, of one rendered page, again and again: its CPU time is the
// steadiest figure of the JPEG's share when the machine is busy.
static void jpeg_encode_only(benchmark::State& state) {
    const auto& space = workspace();
    keep_heap_warm();
    const poppler::image image = render_in_process(space.pdf, static_cast<int>(state.range(0)));
    tjhandle encoder = tjInitCompress();
    double started = cpu_seconds();
    for (auto _ : state) {
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        tjCompress2(encoder, reinterpret_cast<const unsigned char*>(image.const_data()), image.width(),
                    image.bytes_per_row(), image.height(), TJPF_BGR, &jpeg, &size, TJSAMP_420, 85, TJFLAG_FASTDCT);
        benchmark::DoNotOptimize(jpeg);
        tjFree(jpeg);
    }
    report_cpu(state, started);
    tjDestroy(encoder);
}
BENCHMARK(jpeg_encode_only)->Arg(reading_width)->Arg(thumb_width)->Unit(benchmark::kMillisecond);

static void cached_page(benchmark::State& state) {
    const auto& space = workspace();
    PageCache cache(space.folder / "pages");
    if (!cache.page("b1", space.pdf, bench_page, PageSize::reading)) {
        state.SkipWithError("first render failed");
        return;
    }
    for (auto _ : state) {
        Result<Bytes> jpeg = cache.page("b1", space.pdf, bench_page, PageSize::reading);
        benchmark::DoNotOptimize(jpeg.value().data());
    }
    state.counters["renders"] = cache.renders();
}
BENCHMARK(cached_page)->Unit(benchmark::kMicrosecond);

namespace {

// Keeps the wall time per iteration of each run.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            std::string name = run.benchmark_name();
            wall_ms[name] = run.real_accumulated_time * 1000 / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> wall_ms;
};

void print_ratio(const RecordingReporter& reporter, const std::string& width) {
    const std::string first = "first_render_and_encode/" + width;
    for (auto [other, goal] : {std::pair{"pdftoppm_jpeg/", 0.75}, {"poppler_render_only/", 1.15}, {"poppler_render_and_jpeg/", 0.0}}) {
        const std::string name = other + width;
        if (!reporter.wall_ms.contains(first) || !reporter.wall_ms.contains(name)) continue;
        const double ratio = reporter.wall_ms.at(first) / reporter.wall_ms.at(name);
        if (goal > 0) std::printf("%-9s first render / %-30s %.2f  (goal <= %.2f)\n", (width + " px:").c_str(), name.c_str(), ratio, goal);
        else std::printf("%-9s first render / %-30s %.2f  (the hand-off)\n", (width + " px:").c_str(), name.c_str(), ratio);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratio(reporter, std::to_string(reading_width));
    print_ratio(reporter, std::to_string(thumb_width));
    if (reporter.wall_ms.contains("cached_page")) {
        std::printf("cached page read: %.3f ms\n", reporter.wall_ms.at("cached_page"));
    }
    benchmark::Shutdown();
    return 0;
}
