// Page images of a book: the owner, an administrator and anyone within the
// preview get the JPEG; others get 403, and pages outside the book 404.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "domain/app.hpp"
#include "domain/users.hpp"
#include "render/render.hpp"

namespace quillmere::service {

/** The rendered page for the caller (nullopt for a guest), from the cache when there. */
std::vector<std::uint8_t> page_image(App& app, const std::optional<User>& caller, std::int64_t book_id, std::int64_t page,
                                     render::PageSize size);

}  // namespace quillmere::service
