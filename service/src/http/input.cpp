/*
 * Validates request input and reports each broken rule as a thrown error, so a handler either gets
 * typed values or the request ends with an error answer. JsonBody keeps the parsed body as an
 * object, and each getter reads one member. The optional getter returns nullopt for absent or
 * null. The required getter builds on it and throws when nothing came. The Nullable getter first
 * asks has(), so that absent can be told apart from null. The query helpers follow the same
 * pattern over URL parameters, with query_text as their shared base, and receive_file adapts
 * httplib's multipart callbacks to receive_upload.
 */
#include "http/input.hpp"

#include <cctype>
#include <cmath>

#include "util/errors.hpp"
#include "util/json_ids.hpp"
#include "util/text.hpp"

namespace quillmere::service {

namespace {

std::string quoted(const std::string& key) { return "'" + key + "'"; }

// contains is checked first because const operator[] on nlohmann::json must not be used with a
// missing key.
bool absent_or_null(const nlohmann::json& object, const std::string& key) {
    return !object.contains(key) || object[key].is_null();
}

// Shared by id and id_list so that an error names the member; what counts as a valid id is decided
// by id_from_json.
std::int64_t checked_id(const nlohmann::json& value, const std::string& key) {
    auto id = id_from_json(value);
    if (!id) throw invalid(quoted(key) + " must be a valid identifier");
    return *id;
}

}  // namespace

void require_json_content_type(const httplib::Request& request) {
    // A multipart body is read into parts and leaves `body` empty; its stated length still shows it.
    const std::string length = request.get_header_value("Content-Length");
    // An empty body with no stated length, or with a length of 0, counts as no body and passes
    // whatever its Content-Type.
    if (request.body.empty() && (length.empty() || length == "0")) return;
    const std::string declared = request.get_header_value("Content-Type");
    // Parameters after ';' are dropped and the type is lowercased, so "Application/JSON;
    // charset=utf-8" passes as application/json.
    std::string type = trim(std::string_view(declared).substr(0, declared.find(';')));
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (type != "application/json") throw ApiError(415, "The request body must be JSON (Content-Type: application/json)");
}

JsonBody::JsonBody(const httplib::Request& request) {
    // A body of only whitespace becomes {}, so every getter then sees its members as absent
    // instead of failing to parse.
    if (trim(request.body).empty()) {
        value_ = nlohmann::json::object();
        return;
    }
    // Parsing with exceptions turned off yields a discarded value on malformed JSON, which is
    // turned into the invalid error here.
    value_ = nlohmann::json::parse(request.body, nullptr, false);
    if (value_.is_discarded()) throw invalid("Invalid JSON body");
    if (!value_.is_object()) throw invalid("The request body must be a JSON object");
}

JsonBody::JsonBody(nlohmann::json value) : value_(std::move(value)) {
    if (!value_.is_object()) throw invalid("The request body must be a JSON object");
}

bool JsonBody::has(const std::string& key) const { return value_.contains(key); }

std::optional<std::string> JsonBody::text(const std::string& key, std::size_t max_length, bool trim_it) const {
    if (absent_or_null(value_, key)) return std::nullopt;
    if (!value_[key].is_string()) throw invalid(quoted(key) + " must be a text");
    std::string text = value_[key].get<std::string>();
    // Trimming comes before the length check, so surrounding spaces never count toward max_length.
    if (trim_it) text = trim(text);
    if (text.size() > max_length) throw invalid(quoted(key) + " is too long (at most " + std::to_string(max_length) + " bytes)");
    return text;
}

std::string JsonBody::required_text(const std::string& key, std::size_t max_length) const {
    auto value = text(key, max_length);
    // An empty string counts as missing, and so does one of only spaces, since text has already
    // trimmed it.
    if (!value || value->empty()) throw invalid(quoted(key) + " is required");
    return *value;
}

Nullable<std::string> JsonBody::nullable_text(const std::string& key, std::size_t max_length) const {
    // Absent gives the outer nullopt, meaning no change; null or a blank string gives an inner
    // nullopt, meaning clear.
    if (!has(key)) return std::nullopt;
    auto value = text(key, max_length);
    if (!value || value->empty()) return std::optional<std::string>();
    return value;
}

std::optional<std::int64_t> JsonBody::integer(const std::string& key, std::int64_t min, std::int64_t max) const {
    if (absent_or_null(value_, key)) return std::nullopt;
    const auto& v = value_[key];
    std::optional<std::int64_t> number;
    // Unsigned values above INT64_MAX are refused instead of wrapping; for example,
    // 18446744073709551615 leaves number unset and ends in "must be a whole number".
    if (v.is_number_integer() && !(v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX)) number = v.get<std::int64_t>();
    else if (v.is_number_float()) {
        const double d = v.get<double>();
        // A float is accepted only when it is whole and strictly inside ±9e18, so 3.0 gives 3,
        // while 3.5 and 1e19 are refused.
        if (d == std::floor(d) && d > -9e18 && d < 9e18) number = static_cast<std::int64_t>(d);
    }
    if (!number) throw invalid(quoted(key) + " must be a whole number");
    // Both bounds are inclusive: with min 0 and max 100, both 0 and 100 pass.
    if (*number < min || *number > max)
        throw invalid(quoted(key) + " must be between " + std::to_string(min) + " and " + std::to_string(max));
    return number;
}

std::int64_t JsonBody::required_integer(const std::string& key, std::int64_t min, std::int64_t max) const {
    auto value = integer(key, min, max);
    if (!value) throw invalid(quoted(key) + " is required");
    return *value;
}

std::optional<std::int64_t> JsonBody::percent(const std::string& key) const {
    if (absent_or_null(value_, key)) return std::nullopt;
    if (!value_[key].is_number()) throw invalid(quoted(key) + " must be a number");
    const double value = value_[key].get<double>();
    // The range is written as a negated test, so any value that fails both comparisons, NaN
    // included, is refused.
    if (!(value >= -1000 && value <= 1000)) throw invalid(quoted(key) + " is out of range");
    // llround rounds halves away from zero: 12.5 becomes 13 and -12.5 becomes -13.
    return static_cast<std::int64_t>(std::llround(value));
}

std::optional<bool> JsonBody::boolean(const std::string& key) const {
    if (absent_or_null(value_, key)) return std::nullopt;
    if (!value_[key].is_boolean()) throw invalid(quoted(key) + " must be true or false");
    return value_[key].get<bool>();
}

std::optional<std::int64_t> JsonBody::id(const std::string& key) const {
    if (absent_or_null(value_, key)) return std::nullopt;
    // An empty string is read like null, so a form that sends "" for "no selection" is accepted.
    if (value_[key].is_string() && value_[key].get<std::string>().empty()) return std::nullopt;
    return checked_id(value_[key], key);
}

std::int64_t JsonBody::required_id(const std::string& key) const {
    auto value = id(key);
    if (!value) throw invalid(quoted(key) + " is required");
    return *value;
}

Nullable<std::int64_t> JsonBody::nullable_id(const std::string& key) const {
    if (!has(key)) return std::nullopt;
    // Null and "" both come back from id as nullopt, which becomes the inner "clear" value.
    return id(key);
}

std::optional<std::vector<std::int64_t>> JsonBody::id_list(const std::string& key, std::size_t max_items) const {
    if (absent_or_null(value_, key)) return std::nullopt;
    if (!value_[key].is_array()) throw invalid(quoted(key) + " must be a list");
    // The count is checked before any entry is parsed, and one bad entry then fails the whole
    // list.
    if (value_[key].size() > max_items) throw invalid(quoted(key) + " has too many entries");
    std::vector<std::int64_t> ids;
    for (const auto& item : value_[key]) ids.push_back(checked_id(item, key));
    return ids;
}

std::optional<nlohmann::json> JsonBody::object(const std::string& key) const {
    if (absent_or_null(value_, key)) return std::nullopt;
    if (!value_[key].is_object()) throw invalid(quoted(key) + " must be an object");
    return value_[key];
}

std::int64_t path_id(const httplib::Request& request, std::size_t index) {
    // Anything parse_decimal refuses, and any id of 0 or less, gives 404 because no such row can
    // exist.
    auto parsed = parse_decimal(request.matches[static_cast<int>(index)].str());
    if (!parsed || *parsed <= 0) throw not_found();
    return *parsed;
}

std::optional<std::int64_t> query_integer(const httplib::Request& request, const std::string& key, std::int64_t min,
                                          std::int64_t max) {
    // The text is capped at 40 bytes before parsing; a missing or blank value gives nullopt rather
    // than an error.
    auto text = query_text(request, key, 40);
    if (!text) return std::nullopt;
    auto parsed = parse_decimal(*text);
    if (!parsed) throw invalid(quoted(key) + " must be a whole number");
    if (*parsed < min || *parsed > max)
        throw invalid(quoted(key) + " must be between " + std::to_string(min) + " and " + std::to_string(max));
    return parsed;
}

std::optional<std::string> query_text(const httplib::Request& request, const std::string& key, std::size_t max_length) {
    if (!request.has_param(key.c_str())) return std::nullopt;
    // Values are trimmed first, so "?q=   " counts as missing.
    std::string text = trim(request.get_param_value(key.c_str()));
    if (text.empty()) return std::nullopt;
    if (text.size() > max_length) throw invalid(quoted(key) + " is too long");
    return text;
}

std::optional<bool> query_boolean(const httplib::Request& request, const std::string& key) {
    auto text = query_text(request, key, 10);
    if (!text) return std::nullopt;
    // Only these four spellings are accepted; "yes" or "TRUE" is refused.
    if (*text == "true" || *text == "1") return true;
    if (*text == "false" || *text == "0") return false;
    throw invalid(quoted(key) + " must be true or false");
}

Upload receive_file(const httplib::Request& request, const httplib::ContentReader& reader,
                    const std::filesystem::path& temp_folder, std::size_t limit) {
    // Checked before any bytes are read, so a body that is not multipart is refused without
    // streaming it.
    if (!request.is_multipart_form_data()) throw invalid("Send the file as multipart form data in the field \"file\"");
    return receive_upload(
        temp_folder,
        [&](const PartStart& on_part, const PartData& on_data) {
            // Each part is reported to receive_upload by its field name only, and its data chunks
            // go straight to on_data.
            return reader([&](const httplib::MultipartFormData& part) { return on_part(part.name); }, on_data);
        },
        limit);
}

}  // namespace quillmere::service
