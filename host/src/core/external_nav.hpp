// The navigation guard `external-nav`: the window keeps only the application's
// own pages and the service's; any other http(s) address goes to the system
// browser and the navigation is cancelled.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "core/application.hpp"
#include "core/launcher.hpp"
#include "core/url.hpp"

namespace quillmere {

/** True for hosts the window may show: the service domain and its subdomains, and the local machine. */
bool keeps_inside(std::string_view host, std::string_view service_domain);

enum class NavigationDecision { allow, open_outside };

/** The guard's decision for one navigation; `service_domain` is in lower case. */
NavigationDecision decide_navigation(const Url& address, std::string_view service_domain);

/** The service domain of a site origin such as "https://Shop.Example:8443": "shop.example". */
std::string service_domain_of(std::string_view site_origin);

/**
 * The guard plugin. Outside addresses are handed to `open_url_with_shell`;
 * a failure is written to `errors` as "external-nav: failed to open <address>: <error>".
 */
Plugin external_nav_plugin(std::shared_ptr<Launcher> launcher, std::string service_domain, std::ostream& errors);

}  // namespace quillmere
