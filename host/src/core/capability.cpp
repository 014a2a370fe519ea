#include "core/capability.hpp"

namespace quillmere {

const Capability& main_window_capability() {
    // Only commands the host answers are granted: a grant without a handler
    // would only ever answer "not found".
    static const Capability capability{"main",
                                       {"open_url", "save_text_file", "plugin:shell|open", "plugin:sms-otp|listen",
                                        "plugin:sms-otp|cancel", "plugin:app|version", "plugin:app|name",
                                        "plugin:app|identifier"}};
    return capability;
}

}  // namespace quillmere
