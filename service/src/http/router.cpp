#include "http/router.hpp"

#include <sqlite3.h>

#include <iostream>

#include "http/response.hpp"

namespace quillmere::service {

void send_api_error(httplib::Response& response, const ApiError& error) {
    send_json(response, {{"detail", error.detail}}, error.status);
    for (const auto& [name, value] : error.headers) response.set_header(name, value);
}

void guard(httplib::Response& response, const std::function<void()>& work) {
    try {
        work();
    } catch (const ApiError& error) {
        send_api_error(response, error);
    } catch (const SQLite::Exception& error) {
        // A constraint the checks above did not foresee is the caller's conflict, not our fault.
        if (error.getErrorCode() == SQLITE_CONSTRAINT) {
            send_error(response, 409, "This conflicts with existing data");
        } else {
            std::cerr << "quillmere-service: database error: " << error.what() << '\n';
            send_error(response, 500, "Internal Server Error");
        }
    } catch (const std::exception& error) {
        std::cerr << "quillmere-service: unexpected error: " << error.what() << '\n';
        send_error(response, 500, "Internal Server Error");
    }
}

namespace {

httplib::Server::Handler guarded(Handler handler) {
    return [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        guard(response, [&] { handler(request, response); });
    };
}

}  // namespace

void Router::get(const std::string& pattern, Handler handler) { server_.Get(pattern, guarded(std::move(handler))); }
void Router::post(const std::string& pattern, Handler handler) { server_.Post(pattern, guarded(std::move(handler))); }
void Router::put(const std::string& pattern, Handler handler) { server_.Put(pattern, guarded(std::move(handler))); }
void Router::patch(const std::string& pattern, Handler handler) { server_.Patch(pattern, guarded(std::move(handler))); }
void Router::del(const std::string& pattern, Handler handler) { server_.Delete(pattern, guarded(std::move(handler))); }

void Router::upload(const std::string& pattern, UploadHandler handler) {
    server_.Post(pattern, [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response,
                                                         const httplib::ContentReader& reader) {
        guard(response, [&] { handler(request, response, reader); });
        // A refused upload may leave its body unread: never reuse that connection.
        if (response.status >= 400) response.set_header("Connection", "close");
    });
}

}  // namespace quillmere::service
