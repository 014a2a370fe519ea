// A save dialog that records what it was opened with and answers as told: at
// once with `answer`, or, while `hold` is set, only when the test calls
// finish() (or never, after drop()).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/save_file.hpp"

namespace quillmere::testing {

class FakeSaveDialog final : public SaveDialog {
public:
    void choose(const SaveRequest& request, SaveChosen chosen) override {
        requests.push_back(request);
        if (hold) return waiting_.push_back(std::move(chosen));
        chosen(answer);
    }

    /** Answers the oldest dialog still open with `answer`. */
    void finish() {
        SaveChosen chosen = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        chosen(answer);
    }

    /** Closes every open dialog without an answer. */
    void drop() { waiting_.clear(); }

    std::vector<SaveRequest> requests;
    SaveChoice answer = SaveChoice(std::nullopt);  // a path, nullopt for "cancelled", or the dialog's failure
    bool hold = false;

private:
    std::vector<SaveChosen> waiting_;
};

}  // namespace quillmere::testing
