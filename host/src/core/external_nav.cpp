/*
 * Decides, per navigation, whether the window may show an address and, when it may not, hands the
 * address to the system launcher and cancels the navigation. `keeps_inside` answers for one host,
 * `decide_navigation` applies it only to http and https addresses, and the plugin's
 * `on_navigation` hook combines both with `open_url_with_shell`, reporting launch failures on the
 * given stream.
 */
#include "core/external_nav.hpp"

#include "core/open_url.hpp"

namespace quillmere {

bool keeps_inside(std::string_view host, std::string_view service_domain) {
    // Lowering only the host lets "Shop.Example.COM" match a service domain of "example.com": the
    // name has 16 bytes, the domain 11, and byte 4 is '.', so it is under the domain;
    // "badexample.com" fails because byte 2 is 'e'.
    const std::string name = ascii_lower(host);
    auto is_or_under = [&](std::string_view domain) {
        // Without this, an empty domain would match every name ending in a dot.
        if (domain.empty()) return false;
        if (name == domain) return true;
        return name.size() > domain.size() && name.ends_with(domain) && name[name.size() - domain.size() - 1] == '.';
    };
    return is_or_under(service_domain) || is_or_under("localhost") || name == "127.0.0.1" || name == "0.0.0.0" ||
           name == "[::1]";
}

NavigationDecision decide_navigation(const Url& address, std::string_view service_domain) {
    // Addresses without a scheme, and any scheme other than http or https, stay in the window; an
    // http(s) address with an empty host goes outside.
    if (address.scheme.empty()) return NavigationDecision::allow;
    if (address.scheme != "http" && address.scheme != "https") return NavigationDecision::allow;
    if (!address.host.empty() && keeps_inside(address.host, service_domain)) return NavigationDecision::allow;
    return NavigationDecision::open_outside;
}

std::string service_domain_of(std::string_view site_origin) {
    const auto url = parse_url(site_origin);
    return url ? ascii_lower(url->host) : std::string();
}

Plugin external_nav_plugin(std::shared_ptr<Launcher> launcher, std::string service_domain, std::ostream& errors) {
    Plugin plugin{"external-nav", {}, {}, {}, {}};
    // The domain is lowered here as well, so callers may pass it in any case; `errors` is held by
    // reference and must outlive the plugin and any launch still pending.
    plugin.on_navigation = [launcher, domain = ascii_lower(service_domain), &errors](const Url& address) {
        if (decide_navigation(address, domain) == NavigationDecision::allow) return true;
        open_url_with_shell(address.text, *launcher, [&errors, text = address.text](LaunchResult opened) {
            if (!opened) errors << "external-nav: failed to open " << text << ": " << opened.error() << std::endl;
        });
        return false;  // the window never leaves for an outside page, opened or not
    };
    return plugin;
}

}  // namespace quillmere
