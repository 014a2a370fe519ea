// Release manifests for the update check and the download placeholders under /cdn.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "domain/app.hpp"

namespace quillmere::service {

/** "desktop" or "android": the manifest stored under /cdn, or the built-in one. */
nlohmann::json release_manifest(App& app, const std::string& kind);

/** Writes the manifests and download placeholders that are missing from the data folder's cdn/. */
void ensure_release_files(App& app);

}  // namespace quillmere::service
