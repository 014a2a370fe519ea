// Long-lived render workers: forked children that take one job at a time over
// a socket, each job under its own CPU, memory and wall-clock limits. A worker
// that crashes, times out or runs out of memory is killed and replaced; one
// that has served many jobs is retired. Reusing a worker's warm heap makes a
// page render cost about what poppler itself costs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "render/pages.hpp"

namespace quillmere::render::detail {

struct Job {
    enum class Kind : std::uint8_t { page_count, render, page_text, outline, tile };
    Kind kind = Kind::render;
    std::string pdf;
    int page = 1;
    int last_page = 1;  // page_text: the job covers pages page..last_page
    int width = reading_width;
    int column = 0;  // tile: which tile of the page rendered `width` wide
    int row = 0;
    int quality = 85;
};

// What a worker runs for a job; the same function in parent and child.
using JobRunner = Result<Bytes> (*)(const Job& job);

// Folders that workers started from now on may read, besides the system's
// files, with no write access anywhere; nullopt leaves them unconfined. Idle
// workers are retired so that the next job meets the new setting.
void confine_new_workers(std::optional<std::vector<std::string>> readable_folders);

// Runs the job in a worker from a process-wide pool and returns its answer,
// or timed_out / out_of_memory / crashed / io_error as run_limited does.
Result<Bytes> run_in_worker(const Job& job, const Limits& limits, JobRunner runner);

}  // namespace quillmere::render::detail
