// Errors as values for the rendering library: every public call returns a
// Result holding either its value or an Error (kind + message), and nothing
// throws across the API.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace quillmere::render {

enum class ErrorKind {
    invalid_argument,   // a bad page number, width, name or colour from the caller
    file_missing,       // the PDF (or cache folder) cannot be opened
    not_pdf,            // not a PDF, broken, encrypted, or a page without a size
    page_out_of_range,  // page number outside 1..page count
    timed_out,          // the renderer ran past its time limit and was killed
    out_of_memory,      // the renderer ran past its memory limit
    crashed,            // the renderer died on a signal or returned nothing usable
    io_error,           // fork, pipe, disk or encoder failure on our side
};

// A short stable name for logs and tests, e.g. "timed_out".
std::string_view to_string(ErrorKind kind);

struct Error {
    ErrorKind kind;
    std::string message;
};

// Either a value or an Error; check ok() before value().
template <class T>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

}  // namespace quillmere::render
