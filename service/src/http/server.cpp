#include "http/server.hpp"

#include <fstream>
#include <sstream>

#include "domain/book_media.hpp"
#include "domain/releases.hpp"
#include "domain/seed.hpp"
#include "files/uploads.hpp"
#include "http/gate.hpp"
#include "http/response.hpp"
#include "http/router.hpp"
#include "http/site.hpp"
#include "http/site_compression.hpp"

namespace quillmere::service {

namespace {

void send_file(httplib::Response& response, const std::filesystem::path& path, const std::string& cache_control) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    response.set_header("Cache-Control", cache_control);
    response.set_content(body.str(), content_type_for(path));
}

}  // namespace

Server::Server(Config config) : app_(std::make_unique<App>(std::move(config))) {
    http_.set_payload_max_length(kMaxPdfBytes + 1024 * 1024);
    // Browsers hold idle keep-alive connections, each of which occupies a worker
    // while it waits: keep the wait short and the workers plenty.
    http_.new_task_queue = [] { return new httplib::ThreadPool(64); };
    http_.set_keep_alive_timeout(3);
    // Headers and body leave in separate writes; without this, small JSON answers
    // wait for the client's delayed acknowledgement (about 40 ms each).
    http_.set_tcp_nodelay(true);
    ensure_release_files(*app_);
    complete_cover_sizes(*app_);
    if (app_->config().seed_demo) seed_demo(*app_);
    register_routes();
}

int Server::bind() {
    const Config& config = app_->config();
    if (config.listen_port == 0) return http_.bind_to_any_port(config.listen_host.c_str());
    return http_.bind_to_port(config.listen_host.c_str(), config.listen_port) ? config.listen_port : -1;
}

void Server::register_routes() {
    http_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return answer_before_routing(app_->config(), request, response) ? httplib::Server::HandlerResponse::Handled
                                                                         : httplib::Server::HandlerResponse::Unhandled;
    });

    http_.Get("/api/health", [](const httplib::Request&, httplib::Response& response) {
        send_json(response, {{"status", "ok"}});
    });

    install_routes(http_, *app_, api_routes());

    // Anything else below /api is an unknown call, never the site's entry page.
    http_.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        if (request.path.rfind("/api/", 0) != 0 || !response.body.empty()) return;
        if (response.status == 404) send_error(response, 404, "Not Found");
        else if (response.status == 413) send_error(response, 413, "The request body is too large");
        else if (response.status == 400) send_error(response, 400, "Bad request");
    });

    http_.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        // Internal details (SQL, paths) never reach a response body.
        send_error(response, 500, "Internal Server Error");
    });

    register_files();
}

void Server::register_files() {
    http_.Get(R"(/media/(covers|avatars)/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
        auto file = media_file(app_->data_dir() / "media" / request.matches[1].str(), request.matches[2].str());
        if (!file) return send_error(response, 404, "Not Found");
        // Stored names are never reused, so a file under a name never changes.
        send_file(response, *file, "public, max-age=31536000, immutable");
    });

    http_.Get(R"(/cdn/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
        auto file = media_file(app_->data_dir() / "cdn", request.matches[1].str());
        if (!file) return send_error(response, 404, "Not Found");
        send_file(response, *file, "no-cache");
    });

    const std::string site_dir = app_->config().site_dir;
    if (site_dir.empty()) return;
    auto compressed = std::make_shared<CompressedSiteFiles>();
    http_.Get(R"(/(?!api/|api$).*)", [site_dir, compressed](const httplib::Request& request,
                                                           httplib::Response& response) {
        auto file = resolve_site_file(site_dir, request.path);
        if (!file) return send_error(response, 404, "Not Found");
        response.set_header("Vary", "Accept-Encoding");
        const bool brotli = !request.has_header("Range") && is_compressible(file->content_type) &&
                            accepts_brotli(request.get_header_value("Accept-Encoding"));
        auto body = brotli ? compressed->brotli(file->path) : nullptr;
        if (!body) return send_file(response, file->path, "no-cache");
        response.set_header("Cache-Control", "no-cache");
        response.set_header("Content-Encoding", "br");
        // An answer of known length from a provider goes out as it is, not compressed again.
        response.set_content_provider(body->size(), file->content_type.c_str(),
                                      [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                          return sink.write(body->data() + offset, length);
                                      });
    });
}

}  // namespace quillmere::service
