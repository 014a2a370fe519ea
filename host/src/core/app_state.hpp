// Per-application state objects, one per type. The first object stored for a
// type is kept for the life of the application; later attempts keep it too.
#pragma once

#include <map>
#include <memory>
#include <typeindex>
#include <utility>

namespace quillmere {

class AppState {
public:
    /** Stores `value` unless a `T` is already there; returns the stored object either way. */
    template <class T>
    T& manage(T value) {
        auto [slot, inserted] = states_.try_emplace(std::type_index(typeid(T)));
        if (inserted) slot->second = std::make_shared<T>(std::move(value));
        return *static_cast<T*>(slot->second.get());
    }

    /** The stored `T`, or nullptr when none was stored. */
    template <class T>
    T* get() const {
        const auto found = states_.find(std::type_index(typeid(T)));
        return found == states_.end() ? nullptr : static_cast<T*>(found->second.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace quillmere
