// quillmere-service: the stand-in for the store's REST service.
#include <csignal>
#include <memory>
#include <iostream>

#include "config.hpp"
#include "http/server.hpp"
#include "render/pages.hpp"

namespace {
quillmere::service::Server* running_server = nullptr;
}

int main(int argc, char** argv) {
    using namespace quillmere::service;
    std::optional<Config> config;
    try {
        config = parse_config(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const ConfigError& error) {
        std::cerr << "quillmere-service: " << error.what() << '\n';
        return 2;
    }
    if (!config) {
        std::cout << usage_text();
        return 0;
    }

    // Load the renderer's shared state once, before any thread starts, so that
    // every render child starts warm; rendering works without it, only slower.
    (void)quillmere::render::warm_up();

    std::unique_ptr<Server> created;
    try {
        created = std::make_unique<Server>(*config);
    } catch (const std::exception& error) {
        std::cerr << "quillmere-service: cannot open the data folder " << config->data_dir << ": " << error.what() << '\n';
        return 1;
    }
    Server& server = *created;
    const int port = server.bind();
    if (port < 0) {
        std::cerr << "quillmere-service: cannot listen on " << config->listen_host << ':' << config->listen_port << '\n';
        return 1;
    }
    running_server = &server;
    std::signal(SIGINT, [](int) { running_server->stop(); });
    std::signal(SIGTERM, [](int) { running_server->stop(); });
    std::cout << "quillmere-service: listening on http://" << config->listen_host << ':' << port << std::endl;
    server.listen_after_bind();
    return 0;
}
