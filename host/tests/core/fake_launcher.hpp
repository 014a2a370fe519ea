// A launcher that records what it was asked to open and answers as told: at
// once, or, while `hold` is set, only when the test calls finish().
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/launcher.hpp"

namespace quillmere::testing {

class FakeLauncher final : public Launcher {
public:
    void launch(const std::string& address, LaunchDone done) override {
        opened.push_back(address);
        if (hold) return running_.push_back(std::move(done));
        done(outcome());
    }

    /** Ends the oldest launch still running. */
    void finish() {
        LaunchDone done = std::move(running_.front());
        running_.erase(running_.begin());
        done(outcome());
    }

    std::size_t running() const { return running_.size(); }

    std::vector<std::string> opened;
    std::optional<std::string> failure;  // set to make every launch fail with this text
    bool hold = false;

private:
    LaunchResult outcome() const {
        if (failure) return unexpected(*failure);
        return Done{};
    }

    std::vector<LaunchDone> running_;
};

}  // namespace quillmere::testing
