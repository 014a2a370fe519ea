// Route registration with one failure path: every handler runs inside a guard
// that turns ApiError into its status and envelope and anything else into a
// plain 500, so internal messages never reach a response body.
#pragma once

#include <httplib.h>

#include <functional>
#include <string>

#include "domain/app.hpp"
#include "domain/errors.hpp"

namespace quillmere::service {

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
using UploadHandler =
    std::function<void(const httplib::Request&, httplib::Response&, const httplib::ContentReader&)>;

void send_api_error(httplib::Response& response, const ApiError& error);

class Router {
public:
    Router(httplib::Server& server, App& app) : server_(server), app_(app) {}

    App& app() { return app_; }
    void get(const std::string& pattern, Handler handler);
    void post(const std::string& pattern, Handler handler);
    void put(const std::string& pattern, Handler handler);
    void patch(const std::string& pattern, Handler handler);
    void del(const std::string& pattern, Handler handler);
    /** A POST whose body is read by the handler while it streams in (file uploads). */
    void upload(const std::string& pattern, UploadHandler handler);

private:
    httplib::Server& server_;
    App& app_;
};

/** Runs `work`, answering its failures with the error envelope. */
void guard(httplib::Response& response, const std::function<void()>& work);

}  // namespace quillmere::service
