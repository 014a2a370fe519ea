// Demo content: the PDF opens in the renderer with the asked page count and
// the cover is a JPEG of the asked size in the asked colour.
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace quillmere::render {
namespace {

TEST(Demo, BookHasTheRequestedPagesAndRenders) {
    testing::TempDir dir;
    for (int pages : {1, 12}) {
        Result<Bytes> pdf = demo_pdf("Periodontology Basics", pages, 0x336699);
        ASSERT_TRUE(pdf.ok()) << pdf.error().message;
        auto file = dir.write("demo.pdf", pdf.value());
        EXPECT_EQ(pdf_page_count(file).value(), pages);
        EXPECT_TRUE(render_page_jpeg(file, pages, PageSize::thumb).ok());
    }
}

TEST(Demo, CoverIsAJpegInTheGivenColour) {
    Result<Bytes> cover = demo_cover_jpeg("Oral Surgery", 0xcc2200, 300);
    ASSERT_TRUE(cover.ok()) << cover.error().message;
    Result<ImageSize> size = jpeg_size(cover.value());
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size.value().width, 300);
    EXPECT_EQ(size.value().height, 450);
    // Near the top corner the gradient starts at the given colour.
    testing::Rgb corner = testing::pixel_at(cover.value(), 2, 2);
    EXPECT_NEAR(corner.red, 0xcc, 12);
    EXPECT_NEAR(corner.green, 0x22, 12);
    EXPECT_NEAR(corner.blue, 0x00, 12);
}

TEST(Demo, RefusesOutOfRangeArguments) {
    EXPECT_EQ(demo_pdf("x", 0, 0).error().kind, ErrorKind::invalid_argument);
    EXPECT_EQ(demo_pdf("x", 2001, 0).error().kind, ErrorKind::invalid_argument);
    EXPECT_EQ(demo_pdf("x", 2, 0x1000000).error().kind, ErrorKind::invalid_argument);
    EXPECT_EQ(demo_cover_jpeg("x", 0, 10).error().kind, ErrorKind::invalid_argument);
}

}  // namespace
}  // namespace quillmere::render
