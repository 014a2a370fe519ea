// Page images and page tiles of a book: the owner, an administrator and anyone
// within the preview get the JPEG; others get 403, pages outside the book and
// tiles outside the page 404.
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
    std::string etag;                // changes with the page, its size or tile, and the book's stored file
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

/**
 * One tile of the page (render::TileAt: the page rendered tile.width pixels wide, one of
 * render::tile_widths, cut into render::tile_size squares), guarded and validated like the page
 * image; 404 "Tile not found" for a tile outside the page, or any tile of a page too tall to tile.
 */
PageImage page_tile(App& app, const std::optional<User>& caller, std::int64_t book_id,
                    std::int64_t page, const render::TileAt& tile, const HeldCopy& held = {});

}  // namespace quillmere::service
