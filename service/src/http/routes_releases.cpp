// /app release manifests, answered without sign-in.
#include "domain/releases.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

std::vector<Route> release_routes() {
    std::vector<Route> routes;
    // Builds /api/app/desktop-release and /api/app/android-release. Each lambda captures its own
    // copy of kind, so it stays valid after the loop.
    for (const std::string kind : {"desktop", "android"}) {
        routes.push_back({"GET", "/api/app/" + kind + "-release", Access::anyone, Body::none,
                          [kind](App& app, const auto&, auto& res, const Caller&) {
                              // Clients must revalidate before reusing a cached manifest.
                              res.set_header("Cache-Control", "no-cache");
                              send_json(res, release_manifest(app, kind));
                          }});
    }
    return routes;
}

}  // namespace quillmere::service
