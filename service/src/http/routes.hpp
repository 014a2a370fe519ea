// The route table by area; each answers its rows of the table below /api.
#pragma once

#include <vector>

#include "http/router.hpp"

namespace quillmere::service {

std::vector<Route> auth_routes();
std::vector<Route> catalogue_routes();
std::vector<Route> wallet_routes();
std::vector<Route> reader_routes();
std::vector<Route> page_routes();
std::vector<Route> book_text_routes();
std::vector<Route> admin_user_routes();
std::vector<Route> admin_catalogue_routes();
std::vector<Route> release_routes();

}  // namespace quillmere::service
