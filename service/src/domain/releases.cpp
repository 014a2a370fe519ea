/*
 * Serves the update-check manifests and creates the files under the data folder's cdn directory.
 * release_manifest prefers cdn/<kind>-release.json and falls back to the built-in JSON.
 * ensure_release_files writes any missing manifests and installer placeholders without touching
 * existing files.
 */
#include "domain/releases.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "release_defaults.hpp"

namespace quillmere::service {

namespace fs = std::filesystem;

namespace {

nlohmann::json built_in(const std::string& kind) {
    // Any kind other than "android" gets the desktop default, and the version always comes from
    // the build.
    auto manifest = nlohmann::json::parse(kind == "android" ? release_defaults::kAndroid : release_defaults::kDesktop);
    manifest["version"] = QUILLMERE_VERSION;
    return manifest;
}

}  // namespace

nlohmann::json release_manifest(App& app, const std::string& kind) {
    std::ifstream in(app.data_dir() / "cdn" / (kind + "-release.json"));
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        // Parsing without exceptions yields a discarded value on bad JSON, which is not an object.
        // Broken or non-object files therefore fall back to the built-in manifest.
        auto stored = nlohmann::json::parse(text.str(), nullptr, false);
        if (stored.is_object()) return stored;
    }
    return built_in(kind);
}

void ensure_release_files(App& app) {
    const fs::path cdn = app.data_dir() / "cdn";
    for (const std::string kind : {"desktop", "android"}) {
        const fs::path path = cdn / (kind + "-release.json");
        if (!fs::exists(path)) std::ofstream(path) << built_in(kind).dump(2) << '\n';
    }
    for (const char* name : {"quillmere-android.apk", "quillmere-windows-x64.exe", "quillmere-macos.dmg",
                             "quillmere-linux-amd64.deb"}) {
        const fs::path path = cdn / name;
        if (!fs::exists(path))
            std::ofstream(path) << "Placeholder for " << name << ": this stand-in service has no real installers.\n";
    }
}

}  // namespace quillmere::service
