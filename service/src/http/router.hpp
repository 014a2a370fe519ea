// The route table: every API call as method, path pattern, who may call it, what
// body it reads and its handler. The router checks the caller before a handler
// runs, and each handler runs inside a guard that turns ApiError into its status
// and envelope and anything else into a plain 500.
#pragma once

#include <httplib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/app.hpp"
#include "util/errors.hpp"
#include "domain/users.hpp"

namespace quillmere::service {

/** Who may call a route. */
enum class Access {
    anyone,  // the token is not looked at
    viewer,  // anyone; a token, when sent, must be valid and names the caller
    user,    // a signed-in user
    admin,   // a signed-in administrator
};

/** What a route reads from the request body. */
enum class Body { none, json, form, file };

/** The signed-in caller; always set for Access::user and Access::admin. */
using Caller = std::optional<User>;

using Handler = std::function<void(App&, const httplib::Request&, httplib::Response&, const Caller&)>;
/** A POST whose body is read by the handler while it streams in (file uploads). */
using UploadHandler =
    std::function<void(App&, const httplib::Request&, httplib::Response&, const Caller&, const httplib::ContentReader&)>;

struct Route {
    Route(std::string method_name, std::string path_pattern, Access who, Body reads, Handler handle)
        : method(std::move(method_name)), pattern(std::move(path_pattern)), access(who), body(reads), handler(std::move(handle)) {}
    /** A file upload: a POST whose body the handler streams to disk. */
    Route(std::string path_pattern, Access who, UploadHandler handle)
        : method("POST"), pattern(std::move(path_pattern)), access(who), body(Body::file), upload(std::move(handle)) {}

    std::string method;   // "GET", "POST", "PUT", "PATCH" or "DELETE"
    std::string pattern;  // a regular expression over the whole path
    Access access;
    Body body;
    Handler handler;       // every route but Body::file
    UploadHandler upload;  // Body::file
};

/** Every API route of the service. */
const std::vector<Route>& api_routes();

/** Registers `routes` on the server with their access checks and the error guard. */
void install_routes(httplib::Server& server, App& app, const std::vector<Route>& routes);

void send_api_error(httplib::Response& response, const ApiError& error);

/** Runs `work`, answering its failures with the error envelope. */
void guard(httplib::Response& response, const std::function<void()>& work);

}  // namespace quillmere::service
