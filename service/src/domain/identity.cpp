/*
 * Turns typed phone numbers and email addresses into one stored form each, or nullopt when the
 * input does not fit. read_number walks the text byte by byte. take_digit turns ASCII, Persian and
 * Arabic-Indic digits into ASCII, and read_number allows only spaces, dashes, brackets and one
 * leading plus. normalise_phone maps the recognised lengths and prefixes to a form that begins
 * with the country digits, while phone_search_digits only strips leading zeros.
 */
#include "domain/identity.hpp"

#include <algorithm>

namespace quillmere::service {

namespace {

/** Appends the ASCII digit of an ASCII, Persian or Arabic-Indic digit at `i`; false otherwise. */
bool take_digit(const std::string& text, std::size_t& i, std::string& out) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= '0' && c <= '9') {
        out += static_cast<char>(c);
        ++i;
        return true;
    }
    // U+06F0..U+06F9 (Persian) is DB B0..DB B9; U+0660..U+0669 (Arabic-Indic) is D9 A0..D9 A9.
    if (i + 1 < text.size()) {
        const unsigned char d = static_cast<unsigned char>(text[i + 1]);
        if ((c == 0xDB && d >= 0xB0 && d <= 0xB9) || (c == 0xD9 && d >= 0xA0 && d <= 0xA9)) {
            // E.g. D9 A5 becomes '5' and DB B3 becomes '3'.
            out += static_cast<char>('0' + (c == 0xDB ? d - 0xB0 : d - 0xA0));
            i += 2;
            return true;
        }
    }
    return false;
}

struct TypedNumber {
    std::string digits;  // ASCII
    bool plus = false;   // began with "+"
};

/** The digits of a number written with spaces, dashes, brackets and a leading "+"; nullopt otherwise. */
std::optional<TypedNumber> read_number(const std::string& typed) {
    TypedNumber number;
    for (std::size_t i = 0; i < typed.size();) {
        const char c = typed[i];
        if (take_digit(typed, i, number.digits)) continue;
        // The plus is taken only once and only before any digit, so "+98 912" passes and "98+912"
        // is rejected.
        if (c == '+' && number.digits.empty() && !number.plus) number.plus = true;
        else if (c != ' ' && c != '-' && c != '(' && c != ')') return std::nullopt;
        // Separators advance here; take_digit advances i itself for digits.
        ++i;
    }
    return number;
}

}  // namespace

std::optional<std::string> normalise_phone(const std::string& typed) {
    const auto number = read_number(typed);
    if (!number) return std::nullopt;
    const std::string& digits = number->digits;
    const bool plus = number->plus;
    // E.g. "0912 345 6789" gives digits 09123456789, stored as "989123456789".
    if (digits.size() == 11 && digits.rfind("09", 0) == 0) return "98" + digits.substr(1);
    if (digits.size() == 12 && digits.rfind("989", 0) == 0) return digits;
    // "00989…" drops the international "00".
    if (digits.size() == 14 && digits.rfind("00989", 0) == 0) return digits.substr(2);
    // Ten digits starting with 9 and no plus get "98" prefixed.
    if (digits.size() == 10 && digits[0] == '9' && !plus) return "98" + digits;
    if (plus && digits.size() >= 8 && digits.size() <= 15 && digits[0] != '0') return digits;
    return std::nullopt;
}

std::optional<std::string> phone_search_digits(const std::string& typed) {
    const auto number = read_number(typed);
    if (!number) return std::nullopt;
    // E.g. "0912" gives "912"; empty or all-zero input gives nullopt.
    const auto first = number->digits.find_first_not_of('0');
    if (first == std::string::npos) return std::nullopt;
    return number->digits.substr(first);
}

std::optional<std::string> normalise_email(const std::string& typed) {
    std::string address = typed;
    std::transform(address.begin(), address.end(), address.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto at = address.find('@');
    if (address.size() > 254 || at == std::string::npos || at == 0 || address.find('@', at + 1) != std::string::npos)
        return std::nullopt;
    const auto dot = address.find('.', at + 2);
    if (dot == std::string::npos || dot + 1 >= address.size()) return std::nullopt;
    if (address.find_first_of(" \t\r\n<>\"',;") != std::string::npos) return std::nullopt;
    return address;
}

}  // namespace quillmere::service
