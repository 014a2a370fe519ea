// Reading request input with clear 422 answers: JSON bodies, query values and ids.
//
//   JsonBody body(request);
//   auto name = body.text("name", 100);          // nullopt when absent or null
//   auto price = body.integer("price", 0, kMaxRials);
#pragma once

#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::service {

constexpr std::int64_t kMaxRials = 1'000'000'000'000'000;  // a sane ceiling far below 2^63

class JsonBody {
public:
    /** Parses the request body; an empty body is an empty object. */
    explicit JsonBody(const httplib::Request& request);

    bool has(const std::string& key) const;
    /** A string member (trimmed) of at most `max_length` bytes; nullopt when absent or null. */
    std::optional<std::string> text(const std::string& key, std::size_t max_length, bool trim = true) const;
    std::string required_text(const std::string& key, std::size_t max_length) const;
    std::optional<std::int64_t> integer(const std::string& key, std::int64_t min, std::int64_t max) const;
    std::optional<bool> boolean(const std::string& key) const;
    /** An id given as a number or a decimal string; nullopt when absent, null or "". */
    std::optional<std::int64_t> id(const std::string& key) const;
    /** A list of ids (numbers or decimal strings); nullopt when absent. */
    std::optional<std::vector<std::int64_t>> id_list(const std::string& key, std::size_t max_items = 1000) const;
    const nlohmann::json& raw() const { return value_; }

private:
    nlohmann::json value_;
};

/** An id from a value that may be a number or a decimal string; throws 422 otherwise. */
std::int64_t id_from_json(const nlohmann::json& value, const std::string& what);

/** The id captured by the route's regex group `index`. */
std::int64_t path_id(const httplib::Request& request, std::size_t index = 1);

/** Query parameters with range checks; nullopt when missing or empty. */
std::optional<std::int64_t> query_integer(const httplib::Request& request, const std::string& key, std::int64_t min,
                                          std::int64_t max);
std::optional<std::string> query_text(const httplib::Request& request, const std::string& key,
                                      std::size_t max_length = 200);
std::optional<bool> query_boolean(const httplib::Request& request, const std::string& key);

/** Decimal text of an id, the form every record carries. */
inline std::string id_text(std::int64_t id) { return std::to_string(id); }

std::string trim(const std::string& text);

}  // namespace quillmere::service
