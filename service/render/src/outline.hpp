// The PDF's outline read with poppler-glib: poppler-cpp names an entry's
// title but not the page it leads to. Runs inside a worker.
#pragma once

#include <string>
#include <vector>

#include "render/text.hpp"

namespace quillmere::render::detail {

Result<std::vector<OutlineEntry>> read_outline(const std::string& pdf);

}  // namespace quillmere::render::detail
