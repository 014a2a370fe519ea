// Page images of a book: the owner, an administrator and anyone within the
// preview get the JPEG; others get 403, and pages outside the book 404.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/app.hpp"
#include "domain/users.hpp"
#include "render/render.hpp"

namespace quillmere::service {

struct PageImage {
    std::string etag;                // changes with the page, its size and the book's stored file
    std::vector<std::uint8_t> jpeg;  // empty when the caller's copy is still current
};

/** Whether the caller already holds the image with this validator. */
using HeldCopy = std::function<bool(const std::string& etag)>;

/**
 * The rendered page for the caller (nullopt for a guest), `width` pixels wide (the thumbnail
 * width or one of render::reading_widths), from the cache when there. Who may see it is
 * checked first, so a held copy is confirmed to the entitled only.
 */
PageImage page_image(App& app, const std::optional<User>& caller, std::int64_t book_id, std::int64_t page, int width,
                     const HeldCopy& held = {});

}  // namespace quillmere::service
