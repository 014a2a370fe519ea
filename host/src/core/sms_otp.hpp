// The SMS-code plugin `sms-otp` on the desktop: `listen` always refuses (codes
// can only be read on Android) and `cancel` has nothing to cancel.
#pragma once

#include "core/application.hpp"

namespace quillmere {

/** The plugin's state: created once at initialisation, holding the application handle. */
class SmsOtp {
public:
    explicit SmsOtp(Application* app) : app_(app) {}
    Application* app() const { return app_; }

private:
    Application* app_;
};

inline constexpr std::string_view sms_otp_unavailable = "SMS OTP autofill is only available on Android";

Plugin sms_otp_plugin();

}  // namespace quillmere
