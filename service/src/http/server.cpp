#include "http/server.hpp"

#include <fstream>
#include <sstream>

#include "http/response.hpp"
#include "http/site.hpp"

namespace quillmere::service {

Server::Server(Config config) : config_(std::move(config)) { register_routes(); }

int Server::bind() {
    if (config_.listen_port == 0) return http_.bind_to_any_port(config_.listen_host.c_str());
    return http_.bind_to_port(config_.listen_host.c_str(), config_.listen_port) ? config_.listen_port : -1;
}

void Server::register_routes() {
    http_.Get("/api/health", [](const httplib::Request&, httplib::Response& response) {
        send_json(response, {{"status", "ok"}});
    });

    // Anything else below /api is an unknown call, never the site's entry page.
    http_.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        if (response.status == 404 && request.path.rfind("/api/", 0) == 0) send_error(response, 404, "Not Found");
    });

    http_.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        // Internal details (SQL, paths) never reach a response body.
        send_error(response, 500, "Internal Server Error");
    });

    if (config_.site_dir.empty()) return;
    http_.Get(R"(/(?!api/|api$).*)", [this](const httplib::Request& request, httplib::Response& response) {
        auto file = resolve_site_file(config_.site_dir, request.path);
        if (!file) {
            send_error(response, 404, "Not Found");
            return;
        }
        std::ifstream in(file->path, std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        response.set_content(body.str(), file->content_type);
    });
}

}  // namespace quillmere::service
