// Page counts and page images of real (cairo-made and hand-made) PDFs, and of
// inputs that must fail cleanly.
#include <gtest/gtest.h>

#include <thread>

#include "fixtures.hpp"

namespace quillmere::render {
namespace {

using testing::TempDir;

// The demo book is built once per suite and kept behind a static pointer. Each test writes it into
// its own TempDir, so tests share the bytes but not the files.
class PagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Result<Bytes> pdf = demo_pdf("Oral Histology", 7, 0x2a6f97);
        ASSERT_TRUE(pdf.ok()) << pdf.error().message;
        demo_ = new Bytes(std::move(pdf).value());
    }
    static void TearDownTestSuite() { delete demo_; }

    // Each call rewrites book.pdf and returns the same path.
    std::filesystem::path demo_file() const { return dir_.write("book.pdf", *demo_); }

    static Bytes* demo_;
    TempDir dir_;
};
Bytes* PagesTest::demo_ = nullptr;

TEST_F(PagesTest, CountsPagesOfAGeneratedBook) {
    Result<int> count = pdf_page_count(demo_file());
    ASSERT_TRUE(count.ok()) << count.error().message;
    EXPECT_EQ(count.value(), 7);
}

TEST_F(PagesTest, RendersReadingAndThumbnailSizesAsJpeg) {
    auto file = demo_file();
    // A5 is 420 x 595 points, so the height follows the width at that ratio.
    struct Case {
        PageSize size;
        int width;
        int height;
    } cases[] = {{PageSize::reading, 1240, 1756}, {PageSize::thumb, 240, 340}};
    for (const Case& c : cases) {
        Result<Bytes> jpeg = render_page_jpeg(file, 3, c.size);
        ASSERT_TRUE(jpeg.ok()) << jpeg.error().message;
        ASSERT_GT(jpeg.value().size(), 2u);
        // A JPEG starts with the SOI marker FF D8.
        EXPECT_EQ(jpeg.value()[0], 0xff);
        EXPECT_EQ(jpeg.value()[1], 0xd8);
        Result<ImageSize> size = jpeg_size(jpeg.value());
        ASSERT_TRUE(size.ok());
        EXPECT_EQ(size.value().width, c.width);
        EXPECT_NEAR(size.value().height, c.height, 1);
    }
}

TEST_F(PagesTest, RendersTheSameAfterWarmUp) {
    auto file = demo_file();
    Result<Bytes> cold = render_page_jpeg(file, 2, PageSize::thumb);
    // warm_up must not change the output: the same page and size give byte-identical JPEGs before
    // and after it.
    ASSERT_TRUE(warm_up().ok());
    Result<Bytes> warm = render_page_jpeg(file, 2, PageSize::thumb);
    ASSERT_TRUE(cold.ok() && warm.ok());
    EXPECT_EQ(cold.value(), warm.value());
}

TEST_F(PagesTest, PagesOutsideTheBookAreReportedAsSuch) {
    auto file = demo_file();
    // 0 and -1 fall below the first page, and 8 and 1000 fall past the 7-page book. Page 7 then
    // confirms that the last page itself is accepted.
    for (int page : {0, -1, 8, 1000}) {
        Result<Bytes> jpeg = render_page_jpeg(file, page, PageSize::thumb);
        ASSERT_FALSE(jpeg.ok()) << "page " << page;
        EXPECT_EQ(jpeg.error().kind, ErrorKind::page_out_of_range) << "page " << page;
    }
    EXPECT_TRUE(render_page_jpeg(file, 7, PageSize::thumb).ok());
}

TEST_F(PagesTest, ManyThreadsShareTheRenderWorkers) {
    // More callers than workers: each waits its turn and gets its own page.
    auto file = demo_file();
    std::vector<Bytes> expected;
    for (int page = 1; page <= 7; ++page) {
        // Reference images are rendered one at a time first; the concurrent results must match
        // them byte for byte.
        expected.push_back(render_page_jpeg(file, page, PageSize::thumb).value());
    }
    // Each answer starts as an io_error so that a thread that never stores its result still fails
    // the check.
    std::vector<Result<Bytes>> answers(7, Error{ErrorKind::io_error, "not run"});
    std::vector<std::thread> threads;
    for (int page = 1; page <= 7; ++page) {
        threads.emplace_back([&, page] { answers[page - 1] = render_page_jpeg(file, page, PageSize::thumb); });
    }
    for (auto& thread : threads) thread.join();
    for (int page = 1; page <= 7; ++page) {
        ASSERT_TRUE(answers[page - 1].ok()) << page << ": " << answers[page - 1].error().message;
        EXPECT_EQ(answers[page - 1].value(), expected[page - 1]) << page;
    }
}

TEST_F(PagesTest, KeepsColoursAndLayoutOfThePage) {
    // Left half red, right half blue, on a 100 x 50 point page.
    auto file = dir_.write("halves.pdf", testing::single_page_pdf(
                                             100, 50, "1 0 0 rg 0 0 50 50 re f 0 0 1 rg 50 0 50 50 re f"));
    RenderOptions options;
    // The 100 x 50 point page scales by 2, giving 200 x 100 px. Pixel (50, 50) falls in the red
    // half and (150, 50) in the blue half. The loose thresholds allow for JPEG colour loss.
    options.width = 200;
    Result<Bytes> jpeg = render_page_jpeg(file, 1, options);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error().message;
    Result<ImageSize> size = jpeg_size(jpeg.value());
    EXPECT_EQ(size.value().width, 200);
    EXPECT_EQ(size.value().height, 100);
    testing::Rgb left = testing::pixel_at(jpeg.value(), 50, 50);
    testing::Rgb right = testing::pixel_at(jpeg.value(), 150, 50);
    EXPECT_GT(left.red, 200);
    EXPECT_LT(left.blue, 60);
    EXPECT_GT(right.blue, 200);
    EXPECT_LT(right.red, 60);
}

TEST_F(PagesTest, RendersANewFileUnderTheSameNameAfresh) {
    // Workers keep the last book open between jobs; what is now at the path is what counts.
    RenderOptions options;
    options.width = 100;
    auto file = dir_.write("changing.pdf", testing::single_page_pdf(100, 50, "1 0 0 rg 0 0 100 50 re f"));
    Result<Bytes> red = render_page_jpeg(file, 1, options);
    ASSERT_TRUE(red.ok()) << red.error().message;
    EXPECT_GT(testing::pixel_at(red.value(), 50, 25).red, 200);
    // The same path is overwritten in place with a blue page.
    dir_.write("changing.pdf", testing::single_page_pdf(100, 50, "0 0 1 rg 0 0 100 50 re f"));
    for (int twice = 0; twice < 2; ++twice) {  // every worker, not only the one that held the old file
        Result<Bytes> blue = render_page_jpeg(file, 1, options);
        ASSERT_TRUE(blue.ok()) << blue.error().message;
        EXPECT_GT(testing::pixel_at(blue.value(), 50, 25).blue, 200);
        EXPECT_LT(testing::pixel_at(blue.value(), 50, 25).red, 60);
    }
}

TEST_F(PagesTest, RotatedPagesComeOutInTheirShownOrientation) {
    // /Rotate 90 swaps the shown sides to 50 x 100 points, so a width of 100 px gives 200 px of
    // height.
    auto file = dir_.write("rotated.pdf", testing::single_page_pdf(100, 50, "0 g 0 0 10 10 re f", 90));
    RenderOptions options;
    options.width = 100;
    Result<Bytes> jpeg = render_page_jpeg(file, 1, options);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error().message;
    EXPECT_EQ(jpeg_size(jpeg.value()).value().width, 100);
    EXPECT_EQ(jpeg_size(jpeg.value()).value().height, 200);
}

TEST_F(PagesTest, BrokenInputsFailCleanly) {
    // "truncated" keeps only the first half of the demo PDF, losing its cross-reference table and
    // trailer. "no pages" is well formed but has an empty /Kids.
    std::string pdf(demo_->begin(), demo_->end());
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "just some words, not a document"},
        {"png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"header only", "%PDF-1.7\n"},
        {"header and garbage", "%PDF-1.4\n" + std::string(4096, '\x07') + "\n%%EOF"},
        {"truncated", pdf.substr(0, pdf.size() / 2)},
        {"no pages", testing::make_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [] /Count 0 >>"})},
    };
    for (const Case& c : cases) {
        // Every case reuses broken.pdf, each write replacing the previous one.
        auto file = dir_.write("broken.pdf", c.bytes);
        Result<Bytes> jpeg = render_page_jpeg(file, 1, PageSize::thumb);
        EXPECT_FALSE(jpeg.ok()) << c.name;
        if (!jpeg.ok()) {
            // Either not_pdf or crashed is accepted, but nothing else.
            EXPECT_TRUE(jpeg.error().kind == ErrorKind::not_pdf ||
                        jpeg.error().kind == ErrorKind::crashed)
                << c.name << ": " << to_string(jpeg.error().kind);
        }
        EXPECT_FALSE(pdf_page_count(file).ok()) << c.name;
    }
}

TEST_F(PagesTest, MissingFilesAndBadOptionsAreRefusedBeforeRendering) {
    EXPECT_EQ(pdf_page_count(dir_.path() / "none.pdf").error().kind, ErrorKind::file_missing);
    // A directory path is reported as file_missing, just like a path that does not exist.
    EXPECT_EQ(render_page_jpeg(dir_.path(), 1, PageSize::thumb).error().kind,
              ErrorKind::file_missing);
    auto file = demo_file();
    // One value just outside each bound is tried: width 0 and max_width + 1, quality 0 and 101.
    for (auto [width, quality] : {std::pair{0, 85}, {max_width + 1, 85}, {240, 0}, {240, 101}}) {
        RenderOptions options;
        options.width = width;
        options.jpeg_quality = quality;
        EXPECT_EQ(render_page_jpeg(file, 1, options).error().kind, ErrorKind::invalid_argument);
    }
}

// A 160 x 240 point page is 4960 x 7440 px at the first tile width (31 px a
// point) and 7440 x 11160 px at the second (46.5 px a point). The red square
// spans 1240..1860 x 2325..2945 px at 4960, inside tile (1, 2).
std::string tiled_page() {
    // PDF y counts up from the bottom, so the square's 145..165 is 75..95 points from the top of
    // the 240-point page. Multiplied by 31, that gives 2325..2945 px.
    return testing::single_page_pdf(160, 240, "1 0 0 rg 40 145 20 20 re f");
}

Result<Bytes> tile_of(const std::filesystem::path& pdf, int page, TileAt tile) {
    // Only the tile is set; all other TileOptions keep their defaults.
    TileOptions options;
    options.tile = tile;
    return render_tile_jpeg(pdf, page, options);
}

TEST_F(PagesTest, TilesShowTheirOwnSquareOfThePage) {
    auto file = dir_.write("tiled.pdf", tiled_page());
    struct Case {
        TileAt tile;
        int x;
        int y;
        bool red;
    } cases[] = {
        {{4960, 1, 2}, 500, 600, true},
        {{4960, 1, 2}, 100, 100, false},  // left of and above the square
        {{4960, 0, 2}, 500, 600, false},  // the tile to the left
        {{7440, 2, 3}, 300, 700, true},   // 1860..2790 x 3487..4417 px at 7440
        {{7440, 1, 2}, 500, 600, false},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.tile.width) + " " +
                                 std::to_string(c.tile.column) + "," + std::to_string(c.tile.row);
        Result<Bytes> jpeg = tile_of(file, 1, c.tile);
        ASSERT_TRUE(jpeg.ok()) << name << ": " << jpeg.error().message;
        testing::Rgb pixel = testing::pixel_at(jpeg.value(), c.x, c.y);
        if (c.red) {
            EXPECT_GT(pixel.red, 200) << name;
            EXPECT_LT(pixel.green, 60) << name;
        } else {
            // The background is white, so samples outside the square need high green and high
            // blue.
            EXPECT_GT(pixel.green, 200) << name;
            EXPECT_GT(pixel.blue, 200) << name;
        }
    }
}

TEST_F(PagesTest, TilesAreCutShortAtThePageEdgesAndNotMadeBeyondThem) {
    auto tiled = dir_.write("tiled.pdf", tiled_page());
    // Shown 80 x 160 points: 4960 x 9920 px; unrotated it would be 4960 x 2480.
    auto rotated =
        dir_.write("rotated.pdf", testing::single_page_pdf(160, 80, "0 g 0 0 10 10 re f", 90));
    // 93000 px tall at 4960, 139500 px at 7440: too tall to tile there, and never shrunk.
    auto tall = dir_.write("tall.pdf", testing::single_page_pdf(160, 3000, "0 g 0 0 10 10 re f"));
    // Tiles are 1024 px square. At 7440 px the page is 7440 x 11160: column 7 starts at 7168 and
    // keeps 272 px, row 10 starts at 10240 and keeps 920. At 4960 px, row 8 would start at 8192,
    // past the 7440-px height. The rotated page's row 9 keeps 9920 - 9216 = 704 px. The tall
    // page's row 90 keeps 93000 - 92160 = 840 px.
    struct Case {
        const std::filesystem::path& pdf;
        int page;
        TileAt tile;
        int width;  // 0: refused with `error`
        int height;
        ErrorKind error;
    } cases[] = {
        {tiled, 1, {4960, 0, 0}, 1024, 1024, {}},
        {tiled, 1, {4960, 4, 0}, 864, 1024, {}},  // right edge: 4960 - 4 * 1024
        {tiled, 1, {4960, 0, 7}, 1024, 272, {}},  // bottom edge: 7440 - 7 * 1024
        {tiled, 1, {7440, 7, 10}, 272, 920, {}},  // corner of 7440 x 11160
        {tiled, 1, {4960, 5, 0}, 0, 0, ErrorKind::page_out_of_range},
        {tiled, 1, {4960, 0, 8}, 0, 0, ErrorKind::page_out_of_range},
        {tiled, 1, {4960, 0, 5000}, 0, 0, ErrorKind::page_out_of_range},
        {tiled, 2, {4960, 0, 0}, 0, 0, ErrorKind::page_out_of_range},
        {tiled, 0, {4960, 0, 0}, 0, 0, ErrorKind::page_out_of_range},
        {tiled, 1, {3720, 0, 0}, 0, 0, ErrorKind::invalid_argument},
        {tiled, 1, {4096, 0, 0}, 0, 0, ErrorKind::invalid_argument},
        {tiled, 1, {4960, -1, 0}, 0, 0, ErrorKind::invalid_argument},
        {rotated, 1, {4960, 4, 9}, 864, 704, {}},
        {rotated, 1, {4960, 0, 10}, 0, 0, ErrorKind::page_out_of_range},
        {tall, 1, {4960, 0, 90}, 1024, 840, {}},
        {tall, 1, {7440, 0, 0}, 0, 0, ErrorKind::page_out_of_range},
    };
    for (const Case& c : cases) {
        const std::string name = c.pdf.filename().string() + " page " + std::to_string(c.page) +
                                 " " + std::to_string(c.tile.width) + " " +
                                 std::to_string(c.tile.column) + "," + std::to_string(c.tile.row);
        Result<Bytes> jpeg = tile_of(c.pdf, c.page, c.tile);
        // A width of 0 marks a case that must be refused with the listed error.
        if (c.width == 0) {
            ASSERT_FALSE(jpeg.ok()) << name;
            EXPECT_EQ(jpeg.error().kind, c.error) << name << ": " << jpeg.error().message;
            continue;
        }
        ASSERT_TRUE(jpeg.ok()) << name << ": " << jpeg.error().message;
        Result<ImageSize> size = jpeg_size(jpeg.value());
        ASSERT_TRUE(size.ok()) << name;
        EXPECT_EQ(size.value().width, c.width) << name;
        EXPECT_EQ(size.value().height, c.height) << name;
    }
}

TEST(FitPage, ClampsAbsurdPageSizes) {
    struct Case {
        double width_points;
        double height_points;
        int width;
        int expected_width;
        int expected_height;
    } cases[] = {
        {420, 595, 1240, 1240, 1756},      // ordinary A5
        {595, 420, 240, 240, 169},         // landscape thumbnail
        {10, 14400, 1240, 11, max_height}, // a tall strip is shrunk to the height cap
        {14400, 14400, 4096, 4096, 4096},  // large but within the caps
        {100000, 1, 4096, 4096, 1},        // a thread-thin page keeps one row
    };
    // Tall strip: 1240 px wide would need 1240 * 1440 = 1,785,600 px of height, above max_height.
    // The scale is lowered until the height equals the cap, which leaves 11 px of width.
    // Thread-thin page: 4096 / 100000 gives 0.04 px of height, which is raised to 1 row.
    for (const Case& c : cases) {
        PageGeometry geometry = fit_page(c.width_points, c.height_points, c.width);
        EXPECT_EQ(geometry.width, c.expected_width) << c.width_points << "x" << c.height_points;
        EXPECT_EQ(geometry.height, c.expected_height) << c.width_points << "x" << c.height_points;
        // Every result must also fit the max_pixels area cap. The product is widened to int64 so
        // it does not overflow int.
        EXPECT_LE(static_cast<std::int64_t>(geometry.width) * geometry.height, max_pixels);
    }
}

}  // namespace
}  // namespace quillmere::render
