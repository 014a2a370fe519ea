// The rules of request input, in one table: what JsonBody accepts and refuses for
// each kind of value. Every domain call that takes typed values gets them here.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>

#include "util/errors.hpp"
#include "http/input.hpp"

namespace quillmere::service::testing {
namespace {

using nlohmann::json;

// One row of the table: a request body, a reader that pulls one value out of it as JSON, and the
// expected JSON, or the string "422" when the reader must throw.
struct InputCase {
    const char* name;
    json body;
    std::function<json(const JsonBody&)> read;  // the value read, as JSON (null for "none")
    json expected;                               // or the string "422"
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

// Turns an optional-like read into JSON: empty gives null, otherwise the held value, so absent and
// null fields read the same.
json as_json(const auto& value) {
    if (!value) return nullptr;
    return json(*value);
}

// For nullable reads, which hold an optional inside an optional: an empty outer value gives the
// string "absent", an empty inner one null. So {} gives "absent" and {"t": null} gives null.
json as_json_nullable(const auto& value) {
    if (!value) return "absent";
    return as_json(*value);
}

class InputRules : public ::testing::TestWithParam<InputCase> {};

// A read that returns is compared with expected; a read that throws must throw ApiError with 422
// and the row must expect "422". A row expecting "422" whose read returns fails the first check,
// and other exception types escape the catch and fail the test.
TEST_P(InputRules, ReadOrRefuse) {
    const InputCase& c = GetParam();
    try {
        const json read = c.read(JsonBody(c.body));
        EXPECT_EQ(read, c.expected) << c.body.dump();
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status, 422);
        EXPECT_EQ(json("422"), c.expected) << c.body.dump() << " refused: " << error.what();
    }
}

// Each factory binds its limits into a lambda reading a fixed key ("n" or "t"), so rows differ
// only in body and limits.
auto integer(std::int64_t min, std::int64_t max) {
    return [=](const JsonBody& b) { return as_json(b.integer("n", min, max)); };
}
auto text(std::size_t max) {
    return [=](const JsonBody& b) { return as_json(b.text("t", max)); };
}
auto nullable_text(std::size_t max) {
    return [=](const JsonBody& b) { return as_json_nullable(b.nullable_text("t", max)); };
}
json id(const JsonBody& b) { return as_json(b.id("id")); }
json nullable_id(const JsonBody& b) { return as_json_nullable(b.nullable_id("id")); }
// At most 3 ids, which the four-item row exceeds.
json id_list(const JsonBody& b) { return as_json(b.id_list("ids", 3)); }
json boolean(const JsonBody& b) { return as_json(b.boolean("b")); }
json percent(const JsonBody& b) { return as_json(b.percent("p")); }

INSTANTIATE_TEST_SUITE_P(
    Table, InputRules,
    ::testing::Values(
        // Whole numbers: 3 and 3.0 are one number wherever a price or count is read.
        InputCase{"integer", {{"n", 3}}, integer(0, 10), 3}, InputCase{"integer float", {{"n", 3.0}}, integer(0, 10), 3},
        InputCase{"integer fraction", {{"n", 3.5}}, integer(0, 10), "422"},
        InputCase{"integer text", {{"n", "3"}}, integer(0, 10), "422"},
        InputCase{"integer bool", {{"n", true}}, integer(0, 10), "422"},
        InputCase{"integer below", {{"n", -1}}, integer(0, 10), "422"},
        InputCase{"integer above", {{"n", 11}}, integer(0, 10), "422"},
        InputCase{"integer huge", {{"n", 18446744073709551615ull}}, integer(0, INT64_MAX), "422"},
        InputCase{"integer absent", json::object(), integer(0, 10), nullptr},
        InputCase{"integer null", {{"n", nullptr}}, integer(0, 10), nullptr},
        // Texts are trimmed, and their length is counted after trimming.
        InputCase{"text", {{"t", "  Atlas "}}, text(5), "Atlas"}, InputCase{"text long", {{"t", "Atlases"}}, text(5), "422"},
        InputCase{"text number", {{"t", 5}}, text(5), "422"}, InputCase{"text null", {{"t", nullptr}}, text(5), nullptr},
        // Nullable texts: absent leaves a field, null and "" clear it.
        InputCase{"nullable absent", json::object(), nullable_text(5), "absent"},
        InputCase{"nullable null", {{"t", nullptr}}, nullable_text(5), nullptr},
        InputCase{"nullable blank", {{"t", "  "}}, nullable_text(5), nullptr},
        InputCase{"nullable text", {{"t", "PDF"}}, nullable_text(5), "PDF"},
        // Ids come as numbers or decimal strings.
        InputCase{"id number", {{"id", 7}}, id, 7}, InputCase{"id string", {{"id", "7"}}, id, 7},
        InputCase{"id empty", {{"id", ""}}, id, nullptr}, InputCase{"id zero", {{"id", 0}}, id, "422"},
        InputCase{"id negative text", {{"id", "-7"}}, id, "422"}, InputCase{"id word", {{"id", "seven"}}, id, "422"},
        InputCase{"id float", {{"id", 7.5}}, id, "422"},
        InputCase{"nullable id absent", json::object(), nullable_id, "absent"},
        InputCase{"nullable id null", {{"id", nullptr}}, nullable_id, nullptr},
        InputCase{"nullable id string", {{"id", "12"}}, nullable_id, 12},
        InputCase{"id list", {{"ids", {1, "2"}}}, id_list, json{1, 2}},
        InputCase{"id list bad item", {{"ids", {1, "x"}}}, id_list, "422"},
        InputCase{"id list not a list", {{"ids", "1,2"}}, id_list, "422"},
        InputCase{"id list too long", {{"ids", {1, 2, 3, 4}}}, id_list, "422"},
        InputCase{"boolean", {{"b", false}}, boolean, false}, InputCase{"boolean text", {{"b", "yes"}}, boolean, "422"},
        InputCase{"boolean number", {{"b", 1}}, boolean, "422"},
        // Page percentages are any number within -1000..1000, rounded.
        InputCase{"percent", {{"p", 12.6}}, percent, 13}, InputCase{"percent negative", {{"p", -2.5}}, percent, -3},
        InputCase{"percent range", {{"p", 1000.5}}, percent, "422"}, InputCase{"percent text", {{"p", "5"}}, percent, "422"}),
    [](const ::testing::TestParamInfo<InputCase>& param_info) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character becomes '_': "integer float" becomes "integer_float".
        std::string name = param_info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(InputBody, OnlyAJsonObjectIsABody) {
    httplib::Request request;
    // An array, a string, a truncated object and a bare number are all refused when the body is
    // built, before any field is read.
    for (const char* body : {"[1, 2]", "\"text\"", "{\"a\": ", "12"}) {
        request.body = body;
        EXPECT_THROW(JsonBody{request}, ApiError) << body;
    }
    // A blank body is not refused; it reads as an object with no fields.
    request.body = "  \n";
    EXPECT_FALSE(JsonBody(request).has("anything"));
}

}  // namespace
}  // namespace quillmere::service::testing
