// What a render worker may still reach once it has started: read access to the
// system's files and to the folders the service names, nothing else, and no
// write access anywhere (Landlock). Applied in the worker, before its first job.
#pragma once

#include <string>
#include <vector>

namespace quillmere::render::detail {

// Restricts this process for good. False when the kernel offers no Landlock or
// the restriction failed; the process then stays as it was.
bool confine_to_reading(const std::vector<std::string>& readable_folders);

// True when this kernel can confine workers at all.
bool confinement_available();

}  // namespace quillmere::render::detail
