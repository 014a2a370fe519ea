// The HTTP face of the service: registers every route on one cpp-httplib server.
#pragma once

#include <httplib.h>

#include <memory>

#include "config.hpp"
#include "domain/app.hpp"

namespace quillmere::service {

class Server {
public:
    /** Opens the data folder (database, secret) and registers the routes. */
    explicit Server(Config config);

    /** Binds to the configured address; port 0 picks a free one. Returns the port, or -1. */
    int bind();

    /** Serves until stop() is called from another thread. */
    bool listen_after_bind() { return http_.listen_after_bind(); }

    void stop() { http_.stop(); }
    bool is_running() const { return http_.is_running(); }
    App& app() { return *app_; }

private:
    void register_routes();
    void register_files();

    std::unique_ptr<App> app_;
    httplib::Server http_;
};

}  // namespace quillmere::service
