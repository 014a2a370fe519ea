// A launcher that records what it was asked to open and answers as told.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/launcher.hpp"

namespace quillmere::testing {

class FakeLauncher final : public Launcher {
public:
    Expected<Done, std::string> launch(const std::string& address) override {
        opened.push_back(address);
        if (failure) return unexpected(*failure);
        return Done{};
    }

    std::vector<std::string> opened;
    std::optional<std::string> failure;  // set to make every launch fail with this text
};

}  // namespace quillmere::testing
