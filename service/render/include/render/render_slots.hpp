// The renders a page cache runs at once. Tiles come first: a tile takes a
// tenth of a wide page's time, and the tiles are what the reader is looking at,
// while the wide pages are mostly neighbours fetched ahead of a turn. So a
// waiting tile goes before waiting pages, and tiles may use one slot more than
// pages, so they never wait for wide pages already running.
//   RenderSlots slots(2);
//   { RenderSlots::Held held = slots.take(RenderSlots::Priority::tile); render(); }
#pragma once

#include <condition_variable>
#include <mutex>

namespace quillmere::render {

class RenderSlots {
public:
    enum class Priority { page, tile };

    // `count` renders of pages at once; tiles may run in one more.
    explicit RenderSlots(int count);

    // A slot, given back when it goes out of scope.
    class Held {
    public:
        explicit Held(RenderSlots& slots) : slots_(&slots) {}
        Held(Held&& other) noexcept : slots_(other.slots_) { other.slots_ = nullptr; }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        Held& operator=(Held&&) = delete;
        ~Held() {
            if (slots_ != nullptr) slots_->release();
        }

    private:
        RenderSlots* slots_;
    };

    // Waits for a free slot; a page waits also while any tile is waiting.
    Held take(Priority priority);

    // Renders waiting for a slot now (for tests).
    int waiting() const;

private:
    void release();

    mutable std::mutex mutex_;
    std::condition_variable freed_;
    int count_;
    int running_ = 0;
    int pages_waiting_ = 0;
    int tiles_waiting_ = 0;
};

}  // namespace quillmere::render
