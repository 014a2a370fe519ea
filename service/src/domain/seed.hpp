// Demo content for `--seed-demo`: groups, tags, people with several roles, eight
// books with generated PDFs and covers (free, priced, previewable, package-only,
// one unpublished) and two packages. Runs only when no book exists yet.
#pragma once

#include "domain/app.hpp"

namespace quillmere::service {

/** Seeds an empty catalogue; answers false (and changes nothing) when books exist. */
bool seed_demo(App& app);

}  // namespace quillmere::service
