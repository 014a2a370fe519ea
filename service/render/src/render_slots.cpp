/*
 * Tracks running renders against a fixed number of slots, which is raised to 1 if a lower count is
 * given. take blocks until its priority may start, and release wakes every waiter to check again.
 * A tile may start while running_ equals count_, so it can run one past the limit, and pages wait
 * while any tile waits.
 */
#include "render/render_slots.hpp"

#include <algorithm>

namespace quillmere::render {

RenderSlots::RenderSlots(int count) : count_(std::max(1, count)) {}

RenderSlots::Held RenderSlots::take(Priority priority) {
    std::unique_lock lock(mutex_);
    const bool tile = priority == Priority::tile;
    int& waiting = tile ? tiles_waiting_ : pages_waiting_;
    ++waiting;
    freed_.wait(lock, [&] { return tile ? running_ <= count_ : running_ < count_ && tiles_waiting_ == 0; });
    --waiting;
    ++running_;
    return Held(*this);
}

void RenderSlots::release() {
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    freed_.notify_all();
}

int RenderSlots::waiting() const {
    std::lock_guard lock(mutex_);
    return pages_waiting_ + tiles_waiting_;
}

}  // namespace quillmere::render
