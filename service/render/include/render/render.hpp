// Page rendering for the service: PDF page counts, page images, thumbnails and
// page tiles as JPEG, a disk cache of rendered images, page text and outlines (text.hpp),
// and demo content.
//
//   using namespace quillmere::render;
//   warm_up();   // once in main(), before starting threads (optional, faster)
//   Result<int> count = pdf_page_count(data / "books/b12.pdf");
//   if (!count) log(to_string(count.error().kind), count.error().message);
//
//   PageCache cache(data / "pages");   // one per service, shared by threads
//   Result<Bytes> jpeg = cache.page("b12", data / "books/b12.pdf", 3, PageSize::thumb);
//   if (jpeg) send(jpeg.value(), "image/jpeg");
//   else if (jpeg.error().kind == ErrorKind::page_out_of_range) send_404();
//   // a square of the page at high zoom: column 2, row 0 of the page 7440 px wide
//   Result<Bytes> tile = cache.tile("b12", data / "books/b12.pdf", 3, TileAt{7440, 2, 0});
//   // after a new PDF upload: cache.forget_book("b12");
//
//   Result<Bytes> pdf = demo_pdf("Dental Anatomy", 24, 0x2a6f97);
//   Result<Bytes> cover = demo_cover_jpeg("Dental Anatomy", 0x2a6f97);
#pragma once

#include "render/demo.hpp"
#include "render/page_cache.hpp"
#include "render/pages.hpp"
#include "render/result.hpp"
#include "render/text.hpp"
