// Route groups by area; each registers its paths below /api on the router.
#pragma once

#include "http/router.hpp"

namespace quillmere::service {

void register_auth_routes(Router& router);
void register_catalogue_routes(Router& router);
void register_package_routes(Router& router);
void register_commerce_routes(Router& router);
void register_wallet_routes(Router& router);
void register_reader_routes(Router& router);
void register_admin_user_routes(Router& router);
void register_admin_catalogue_routes(Router& router);
void register_admin_taxonomy_routes(Router& router);
void register_admin_report_routes(Router& router);
void register_release_routes(Router& router);
void register_page_routes(Router& router);

}  // namespace quillmere::service
