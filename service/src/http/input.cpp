#include "http/input.hpp"

#include <charconv>

#include "domain/errors.hpp"

namespace quillmere::service {

namespace {

std::optional<std::int64_t> parse_decimal(const std::string& text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

JsonBody::JsonBody(const httplib::Request& request) {
    if (trim(request.body).empty()) {
        value_ = nlohmann::json::object();
        return;
    }
    value_ = nlohmann::json::parse(request.body, nullptr, false);
    if (value_.is_discarded()) throw invalid("Invalid JSON body");
    if (!value_.is_object()) throw invalid("The request body must be a JSON object");
}

bool JsonBody::has(const std::string& key) const { return value_.contains(key); }

std::optional<std::string> JsonBody::text(const std::string& key, std::size_t max_length, bool trim_it) const {
    if (!value_.contains(key) || value_[key].is_null()) return std::nullopt;
    if (!value_[key].is_string()) throw invalid("'" + key + "' must be a text");
    std::string text = value_[key].get<std::string>();
    if (trim_it) text = trim(text);
    if (text.size() > max_length) throw invalid("'" + key + "' is too long (at most " + std::to_string(max_length) + " bytes)");
    return text;
}

std::string JsonBody::required_text(const std::string& key, std::size_t max_length) const {
    auto value = text(key, max_length);
    if (!value || value->empty()) throw invalid("'" + key + "' is required");
    return *value;
}

std::optional<std::int64_t> JsonBody::integer(const std::string& key, std::int64_t min, std::int64_t max) const {
    if (!value_.contains(key) || value_[key].is_null()) return std::nullopt;
    const auto& v = value_[key];
    std::optional<std::int64_t> number;
    if (v.is_number_integer() && !(v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX)) number = v.get<std::int64_t>();
    else if (v.is_number_float()) {
        const double d = v.get<double>();
        if (d == static_cast<double>(static_cast<std::int64_t>(d)) && d > -9e18 && d < 9e18) number = static_cast<std::int64_t>(d);
    }
    if (!number) throw invalid("'" + key + "' must be a whole number");
    if (*number < min || *number > max)
        throw invalid("'" + key + "' must be between " + std::to_string(min) + " and " + std::to_string(max));
    return number;
}

std::optional<bool> JsonBody::boolean(const std::string& key) const {
    if (!value_.contains(key) || value_[key].is_null()) return std::nullopt;
    if (!value_[key].is_boolean()) throw invalid("'" + key + "' must be true or false");
    return value_[key].get<bool>();
}

std::int64_t id_from_json(const nlohmann::json& value, const std::string& what) {
    if (value.is_number_integer() && value.get<std::int64_t>() > 0) return value.get<std::int64_t>();
    if (value.is_string()) {
        auto parsed = parse_decimal(value.get<std::string>());
        if (parsed && *parsed > 0) return *parsed;
    }
    throw invalid("'" + what + "' must be a valid identifier");
}

std::optional<std::int64_t> JsonBody::id(const std::string& key) const {
    if (!value_.contains(key) || value_[key].is_null()) return std::nullopt;
    if (value_[key].is_string() && value_[key].get<std::string>().empty()) return std::nullopt;
    return id_from_json(value_[key], key);
}

std::optional<std::vector<std::int64_t>> JsonBody::id_list(const std::string& key, std::size_t max_items) const {
    if (!value_.contains(key) || value_[key].is_null()) return std::nullopt;
    if (!value_[key].is_array()) throw invalid("'" + key + "' must be a list");
    if (value_[key].size() > max_items) throw invalid("'" + key + "' has too many entries");
    std::vector<std::int64_t> ids;
    for (const auto& item : value_[key]) ids.push_back(id_from_json(item, key));
    return ids;
}

std::int64_t path_id(const httplib::Request& request, std::size_t index) {
    auto parsed = parse_decimal(request.matches[static_cast<int>(index)].str());
    if (!parsed || *parsed <= 0) throw not_found();
    return *parsed;
}

std::optional<std::int64_t> query_integer(const httplib::Request& request, const std::string& key, std::int64_t min,
                                          std::int64_t max) {
    if (!request.has_param(key.c_str())) return std::nullopt;
    const std::string text = trim(request.get_param_value(key.c_str()));
    if (text.empty()) return std::nullopt;
    auto parsed = parse_decimal(text);
    if (!parsed) throw invalid("'" + key + "' must be a whole number");
    if (*parsed < min || *parsed > max)
        throw invalid("'" + key + "' must be between " + std::to_string(min) + " and " + std::to_string(max));
    return parsed;
}

std::optional<std::string> query_text(const httplib::Request& request, const std::string& key, std::size_t max_length) {
    if (!request.has_param(key.c_str())) return std::nullopt;
    std::string text = trim(request.get_param_value(key.c_str()));
    if (text.empty()) return std::nullopt;
    if (text.size() > max_length) throw invalid("'" + key + "' is too long");
    return text;
}

std::optional<bool> query_boolean(const httplib::Request& request, const std::string& key) {
    auto text = query_text(request, key, 10);
    if (!text) return std::nullopt;
    if (*text == "true" || *text == "1") return true;
    if (*text == "false" || *text == "0") return false;
    throw invalid("'" + key + "' must be true or false");
}

}  // namespace quillmere::service
