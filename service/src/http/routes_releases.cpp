// /app release manifests, answered without sign-in.
#include "domain/releases.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

void register_release_routes(Router& router) {
    App& app = router.app();
    for (const std::string kind : {"desktop", "android"}) {
        router.get("/api/app/" + kind + "-release", [&app, kind](const auto&, auto& res) {
            res.set_header("Cache-Control", "no-cache");
            send_json(res, release_manifest(app, kind));
        });
    }
}

}  // namespace quillmere::service
