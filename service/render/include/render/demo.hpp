// Demo content drawn with cairo for `--seed-demo`: a multi-page book PDF and
// a 2:3 cover. Text uses cairo's simple text API, so titles should be Latin
// script (no shaping or right-to-left layout).
#pragma once

#include <cstdint>
#include <string_view>

#include "render/pages.hpp"

namespace quillmere::render {

// PDF bytes of `pages` A5 pages (1..2000): a title page, then numbered pages
// with a heading, paragraphs of text and a figure, and an outline entry for
// each chapter ("Chapter 1" on page 2, then every four pages). colour is 0xRRGGBB.
Result<Bytes> demo_pdf(std::string_view title, int pages, std::uint32_t colour);

// JPEG bytes of a cover `width` x width*3/2 pixels (60..2000 wide) showing the
// title on a background of `colour` (0xRRGGBB).
Result<Bytes> demo_cover_jpeg(std::string_view title, std::uint32_t colour, int width = 600);

}  // namespace quillmere::render
