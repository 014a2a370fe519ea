// Page counts and page images of real (cairo-made and hand-made) PDFs, and of
// inputs that must fail cleanly.
#include <gtest/gtest.h>

#include <thread>

#include "fixtures.hpp"

namespace quillmere::render {
namespace {

using testing::TempDir;

class PagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Result<Bytes> pdf = demo_pdf("Oral Histology", 7, 0x2a6f97);
        ASSERT_TRUE(pdf.ok()) << pdf.error().message;
        demo_ = new Bytes(std::move(pdf).value());
    }
    static void TearDownTestSuite() { delete demo_; }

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
    ASSERT_TRUE(warm_up().ok());
    Result<Bytes> warm = render_page_jpeg(file, 2, PageSize::thumb);
    ASSERT_TRUE(cold.ok() && warm.ok());
    EXPECT_EQ(cold.value(), warm.value());
}

TEST_F(PagesTest, PagesOutsideTheBookAreReportedAsSuch) {
    auto file = demo_file();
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
        expected.push_back(render_page_jpeg(file, page, PageSize::thumb).value());
    }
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

TEST_F(PagesTest, RotatedPagesComeOutInTheirShownOrientation) {
    auto file = dir_.write("rotated.pdf", testing::single_page_pdf(100, 50, "0 g 0 0 10 10 re f", 90));
    RenderOptions options;
    options.width = 100;
    Result<Bytes> jpeg = render_page_jpeg(file, 1, options);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error().message;
    EXPECT_EQ(jpeg_size(jpeg.value()).value().width, 100);
    EXPECT_EQ(jpeg_size(jpeg.value()).value().height, 200);
}

TEST_F(PagesTest, BrokenInputsFailCleanly) {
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
        auto file = dir_.write("broken.pdf", c.bytes);
        Result<Bytes> jpeg = render_page_jpeg(file, 1, PageSize::thumb);
        EXPECT_FALSE(jpeg.ok()) << c.name;
        if (!jpeg.ok()) {
            EXPECT_TRUE(jpeg.error().kind == ErrorKind::not_pdf ||
                        jpeg.error().kind == ErrorKind::crashed)
                << c.name << ": " << to_string(jpeg.error().kind);
        }
        EXPECT_FALSE(pdf_page_count(file).ok()) << c.name;
    }
}

TEST_F(PagesTest, MissingFilesAndBadOptionsAreRefusedBeforeRendering) {
    EXPECT_EQ(pdf_page_count(dir_.path() / "none.pdf").error().kind, ErrorKind::file_missing);
    EXPECT_EQ(render_page_jpeg(dir_.path(), 1, PageSize::thumb).error().kind,
              ErrorKind::file_missing);
    auto file = demo_file();
    for (auto [width, quality] : {std::pair{0, 85}, {max_width + 1, 85}, {240, 0}, {240, 101}}) {
        RenderOptions options;
        options.width = width;
        options.jpeg_quality = quality;
        EXPECT_EQ(render_page_jpeg(file, 1, options).error().kind, ErrorKind::invalid_argument);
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
    for (const Case& c : cases) {
        PageGeometry geometry = fit_page(c.width_points, c.height_points, c.width);
        EXPECT_EQ(geometry.width, c.expected_width) << c.width_points << "x" << c.height_points;
        EXPECT_EQ(geometry.height, c.expected_height) << c.width_points << "x" << c.height_points;
        EXPECT_LE(static_cast<std::int64_t>(geometry.width) * geometry.height, max_pixels);
    }
}

}  // namespace
}  // namespace quillmere::render
