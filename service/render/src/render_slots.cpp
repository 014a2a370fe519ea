#include "render/render_slots.hpp"

#include <algorithm>

namespace quillmere::render {

RenderSlots::RenderSlots(int count) : free_(std::max(1, count)) {}

RenderSlots::Held RenderSlots::take(Priority priority) {
    std::unique_lock lock(mutex_);
    const bool tile = priority == Priority::tile;
    int& waiting = tile ? tiles_waiting_ : pages_waiting_;
    ++waiting;
    freed_.wait(lock, [&] { return free_ > 0 && (tile || tiles_waiting_ == 0); });
    --waiting;
    --free_;
    return Held(*this);
}

void RenderSlots::release() {
    {
        std::lock_guard lock(mutex_);
        ++free_;
    }
    freed_.notify_all();
}

int RenderSlots::waiting() const {
    std::lock_guard lock(mutex_);
    return pages_waiting_ + tiles_waiting_;
}

}  // namespace quillmere::render
