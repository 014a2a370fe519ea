// How phone numbers and e-mail addresses are judged and stored.
#pragma once

#include <optional>
#include <string>

namespace quillmere::service {

/**
 * Stores Iranian mobile numbers as 98 followed by ten digits ("09121234567",
 * "+989121234567", "989121234567" and "9121234567" are one number); other
 * international numbers keep their 8 to 15 digits. Persian and Arabic-Indic
 * digits count as digits. nullopt for anything else.
 */
std::optional<std::string> normalise_phone(const std::string& typed);

/**
 * The digits of a whole or partial number as an administrator might type it
 * ("0912 123", "+98 912", Persian or Arabic-Indic digits) in ASCII, without the
 * leading zeros of a trunk or international prefix; nullopt when the text is
 * not a number.
 */
std::optional<std::string> phone_search_digits(const std::string& typed);

/** Lower-cased address when it looks like one, else nullopt. */
std::optional<std::string> normalise_email(const std::string& typed);

}  // namespace quillmere::service
