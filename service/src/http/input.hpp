// Reading request input with clear 422 answers: JSON bodies, query values, ids
// and uploaded files. Every rule of what a value may be lives here, once.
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

#include "files/uploads.hpp"

namespace quillmere::service {

/**
 * 415 when the request carries a body not declared as `application/json` (parameters such as
 * `charset` allowed). Other sites may send text or form bodies across sites without asking
 * first, JSON they may not; a request without a body passes.
 */
void require_json_content_type(const httplib::Request& request);

/** A member that may be absent (no change), null (clear) or a value. */
template <class T>
using Nullable = std::optional<std::optional<T>>;

class JsonBody {
public:
    /** Parses the request body; an empty body is an empty object. */
    explicit JsonBody(const httplib::Request& request);
    /** Wraps an already parsed value (tests, nested objects); 422 unless it is an object. */
    explicit JsonBody(nlohmann::json value);

    bool has(const std::string& key) const;
    /** A string member (trimmed) of at most `max_length` bytes; nullopt when absent or null. */
    std::optional<std::string> text(const std::string& key, std::size_t max_length, bool trim = true) const;
    std::string required_text(const std::string& key, std::size_t max_length) const;
    /** A trimmed string member where null and "" both mean "none". */
    Nullable<std::string> nullable_text(const std::string& key, std::size_t max_length) const;
    /** A whole number (3 and 3.0 alike) within [min, max]; nullopt when absent or null. */
    std::optional<std::int64_t> integer(const std::string& key, std::int64_t min, std::int64_t max) const;
    std::int64_t required_integer(const std::string& key, std::int64_t min, std::int64_t max) const;
    /** A percentage of a page, any number within -1000..1000, rounded; nullopt when absent or null. */
    std::optional<std::int64_t> percent(const std::string& key) const;
    std::optional<bool> boolean(const std::string& key) const;
    /** An id given as a number or a decimal string; nullopt when absent, null or "". */
    std::optional<std::int64_t> id(const std::string& key) const;
    std::int64_t required_id(const std::string& key) const;
    /** An id where null and "" mean "none". */
    Nullable<std::int64_t> nullable_id(const std::string& key) const;
    /** A list of ids (numbers or decimal strings); nullopt when absent or null. */
    std::optional<std::vector<std::int64_t>> id_list(const std::string& key, std::size_t max_items = 1000) const;
    /** An object member, or nullopt when absent or null. */
    std::optional<nlohmann::json> object(const std::string& key) const;

private:
    nlohmann::json value_;
};

/** The id captured by the route's regex group `index`; 404 for one that cannot exist. */
std::int64_t path_id(const httplib::Request& request, std::size_t index = 1);

/** Query parameters with range checks; nullopt when missing or empty. */
std::optional<std::int64_t> query_integer(const httplib::Request& request, const std::string& key, std::int64_t min,
                                          std::int64_t max);
std::optional<std::string> query_text(const httplib::Request& request, const std::string& key,
                                      std::size_t max_length = 200);
std::optional<bool> query_boolean(const httplib::Request& request, const std::string& key);

/** Streams the multipart part "file" of an upload into `temp_folder`; 422 for other bodies. */
Upload receive_file(const httplib::Request& request, const httplib::ContentReader& reader,
                    const std::filesystem::path& temp_folder, std::size_t limit);

}  // namespace quillmere::service
