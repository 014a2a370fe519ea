/*
 * Wires the route table into the HTTP server. all_routes joins the per-area tables, and api_routes
 * keeps the result in a function-local static. install_routes registers one lambda per route, and
 * each lambda captures its route by reference, so the vector passed in must outlive the server.
 * Each lambda resolves the caller according to the route's Access and runs the handler inside
 * guard, which turns thrown errors into JSON answers.
 */
#include "http/router.hpp"

#include <iostream>

#include "http/auth.hpp"
#include "http/input.hpp"
#include "http/response.hpp"
#include "http/routes.hpp"

namespace quillmere::service {

void send_api_error(httplib::Response& response, const ApiError& error) {
    send_json(response, {{"detail", error.detail}}, error.status);
    // Headers the error carries are copied onto the answer after its body and status are set.
    for (const auto& [name, value] : error.headers) response.set_header(name, value);
}

void guard(httplib::Response& response, const std::function<void()>& work) {
    try {
        work();
    } catch (const ApiError& error) {
        send_api_error(response, error);
    } catch (const std::exception& error) {
        std::cerr << "quillmere-service: unexpected error: " << error.what() << '\n';
        // Any other std::exception is logged to stderr and answered with a generic 500, so its
        // message never reaches the client.
        send_error(response, 500, "Internal Server Error");
    }
}

namespace {

// For user and admin access, the require_ functions throw before the handler runs, so those
// handlers always get a set Caller; the return after the switch is reached only for a value
// outside the enum.
Caller caller_of(App& app, const httplib::Request& request, Access access) {
    switch (access) {
        case Access::anyone: return std::nullopt;
        case Access::viewer: return optional_user(app, request);
        case Access::user: return require_user(app, request);
        case Access::admin: return require_admin(app, request);
    }
    return std::nullopt;
}

std::vector<Route> all_routes() {
    std::vector<Route> routes;
    for (auto area : {auth_routes, catalogue_routes, wallet_routes, reader_routes, page_routes, book_text_routes, admin_user_routes,
                      admin_catalogue_routes, release_routes}) {
        auto more = area();
        routes.insert(routes.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return routes;
}

}  // namespace

const std::vector<Route>& api_routes() {
    // Built on the first call and kept for the life of the process, so routes captured by
    // reference stay valid.
    static const std::vector<Route> routes = all_routes();
    return routes;
}

void install_routes(httplib::Server& server, App& app, const std::vector<Route>& routes) {
    for (const Route& route : routes) {
        if (route.body == Body::file) {
            server.Post(route.pattern, [&app, &route](const httplib::Request& request, httplib::Response& response,
                                                      const httplib::ContentReader& reader) {
                // The caller is resolved inside guard before the handler reads any part of the
                // stream, so a 401 or 403 is answered without taking in the file.
                guard(response, [&] { route.upload(app, request, response, caller_of(app, request, route.access), reader); });
                // A refused upload may leave its body unread: never reuse that connection.
                if (response.status >= 400) response.set_header("Connection", "close");
            });
            continue;
        }
        httplib::Server::Handler handler = [&app, &route](const httplib::Request& request, httplib::Response& response) {
            guard(response, [&] {
                if (route.body == Body::json) require_json_content_type(request);
                route.handler(app, request, response, caller_of(app, request, route.access));
            });
        };
        // Body::form routes get no content-type check; an unknown method throws logic_error while
        // routes are being installed.
        if (route.method == "GET") server.Get(route.pattern, std::move(handler));
        else if (route.method == "POST") server.Post(route.pattern, std::move(handler));
        else if (route.method == "PUT") server.Put(route.pattern, std::move(handler));
        else if (route.method == "PATCH") server.Patch(route.pattern, std::move(handler));
        else if (route.method == "DELETE") server.Delete(route.pattern, std::move(handler));
        else throw std::logic_error("unknown method in the route table: " + route.method);
    }
}

}  // namespace quillmere::service
