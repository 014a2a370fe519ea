// The page cache renders each page once per PDF version, shares one render
// between concurrent requests, and never serves a torn or stale file.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <thread>

#include "fixtures.hpp"

namespace quillmere::render {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh TempDir holding a 4-page demo PDF at b1.pdf. The cache folder "pages"
// sits inside it, so it is removed along with the fixture.
class PageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        Result<Bytes> pdf = demo_pdf("Endodontics", 4, 0x7a3b69);
        ASSERT_TRUE(pdf.ok());
        pdf_ = dir_.write("b1.pdf", pdf.value());
    }

    testing::TempDir dir_;
    fs::path pdf_;
};

TEST_F(PageCacheTest, RendersOnceAndAnswersTheSameBytesAfterwards) {
    PageCache cache(dir_.path() / "pages");
    Result<Bytes> first = cache.page("b1", pdf_, 2, PageSize::reading);
    ASSERT_TRUE(first.ok()) << first.error().message;
    // The repeat request must be served without rendering, so renders() stays at 1 and the bytes
    // match.
    Result<Bytes> second = cache.page("b1", pdf_, 2, PageSize::reading);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(first.value(), second.value());
    EXPECT_EQ(cache.renders(), 1);

    // A new cache over the same folder (a restarted service) reads the file.
    PageCache restarted(dir_.path() / "pages");
    EXPECT_EQ(restarted.page("b1", pdf_, 2, PageSize::reading).value(), first.value());
    // No render is needed because the JPEG the first cache stored is found on disk.
    EXPECT_EQ(restarted.renders(), 0);

    // The thumbnail is a separate, smaller image.
    Result<Bytes> thumb = cache.page("b1", pdf_, 2, PageSize::thumb);
    ASSERT_TRUE(thumb.ok());
    EXPECT_EQ(jpeg_size(thumb.value()).value().width, thumb_width);
    // A different PageSize is a separate entry, so the count rises to 2.
    EXPECT_EQ(cache.renders(), 2);
}

TEST_F(PageCacheTest, ConcurrentRequestsShareOneRender) {
    PageCache cache(dir_.path() / "pages");
    std::vector<Bytes> answers(8);
    std::vector<std::thread> threads;
    for (auto& answer : answers) {
        // Eight threads request the same page at once. The test requires one render and identical
        // bytes for all of them.
        threads.emplace_back([&] {
            Result<Bytes> page = cache.page("b1", pdf_, 3, PageSize::reading);
            // A failed result leaves the answer empty, which the equality and non-empty checks
            // below then catch.
            if (page) answer = page.value();
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(cache.renders(), 1);
    for (const Bytes& answer : answers) EXPECT_EQ(answer, answers.front());
    EXPECT_FALSE(answers.front().empty());
    // Only the finished file is left in the folder: no temporary files.
    int files = 0;
    // Pages are stored per book id. A leftover temporary file would show up here as a second entry
    // or with another extension.
    for (const auto& entry : fs::directory_iterator(dir_.path() / "pages" / "b1")) {
        EXPECT_EQ(entry.path().extension(), ".jpg") << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(PageCacheTest, ATornCacheFileIsRenderedAgain) {
    PageCache cache(dir_.path() / "pages");
    Bytes good = cache.page("b1", pdf_, 1, PageSize::thumb).value();
    fs::path stored = cache.path_for("b1", pdf_, 1, PageSize::thumb).value();
    // Cutting the stored file to half its length simulates a partly written file. The next request
    // must render again (renders 2) and return bytes equal to the original, which also requires
    // rendering to be repeatable.
    fs::resize_file(stored, good.size() / 2);
    Result<Bytes> again = cache.page("b1", pdf_, 1, PageSize::thumb);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), good);
    EXPECT_EQ(cache.renders(), 2);
}

TEST_F(PageCacheTest, AReplacedPdfNeverGetsTheOldPages) {
    PageCache cache(dir_.path() / "pages");
    Bytes old_page = cache.page("b1", pdf_, 1, PageSize::thumb).value();
    Result<Bytes> other = demo_pdf("A Different Book Entirely", 2, 0x118833);
    fs::path replacement = dir_.write("b1.new.pdf", other.value());
    // The new content is written beside the PDF and renamed over it, so the path stays the same
    // and only the content differs.
    fs::rename(replacement, pdf_);
    Result<Bytes> new_page = cache.page("b1", pdf_, 1, PageSize::thumb);
    ASSERT_TRUE(new_page.ok());
    EXPECT_NE(new_page.value(), old_page);
    // The replacement has 2 pages, so page 3 being out of range shows that the page count comes
    // from the new file.
    EXPECT_EQ(cache.page("b1", pdf_, 3, PageSize::thumb).error().kind,
              ErrorKind::page_out_of_range);

    cache.forget_book("b1");
    EXPECT_FALSE(fs::exists(dir_.path() / "pages" / "b1"));
}

TEST_F(PageCacheTest, TilesAreRenderedOnceAndForgottenWithTheBook) {
    const fs::path folder = dir_.path() / "pages";
    PageCache cache(folder);
    // Fields are width, column and row: tile (1, 2) at 7440 px page width.
    const TileAt tile{7440, 1, 2};
    Result<Bytes> first = cache.tile("b1", pdf_, 2, tile);
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(jpeg_size(first.value()).value().width, tile_size);
    EXPECT_EQ(cache.tile("b1", pdf_, 2, tile).value(), first.value());
    EXPECT_EQ(cache.renders(), 1);

    // Other tiles, widths and pages are images of their own.
    ASSERT_TRUE(cache.tile("b1", pdf_, 2, TileAt{7440, 2, 2}).ok());
    ASSERT_TRUE(cache.tile("b1", pdf_, 2, TileAt{4960, 1, 2}).ok());
    ASSERT_TRUE(cache.tile("b1", pdf_, 3, tile).ok());
    // Four distinct tiles give four renders and four files in the book folder.
    EXPECT_EQ(cache.renders(), 4);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "b1"), {}), 4);

    PageCache restarted(folder);
    EXPECT_EQ(restarted.tile("b1", pdf_, 2, tile).value(), first.value());
    EXPECT_EQ(restarted.renders(), 0);

    // An A5 page is 7026 px tall at 4960: row 7 is below it, and stores nothing.
    EXPECT_EQ(cache.tile("b1", pdf_, 2, TileAt{4960, 0, 7}).error().kind,
              ErrorKind::page_out_of_range);
    // Still four files: a refused tile stores nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "b1"), {}), 4);
    // 1240 is not one of the tile widths, so the request is refused as invalid rather than out of
    // range.
    EXPECT_EQ(cache.tile("b1", pdf_, 2, TileAt{1240, 0, 0}).error().kind,
              ErrorKind::invalid_argument);

    cache.forget_book("b1");
    EXPECT_FALSE(fs::exists(folder / "b1"));
    EXPECT_EQ(cache.tile("b1", pdf_, 2, tile).value(), first.value());
    // Trace to 6: four tile renders, one for the out-of-range row 7, and this re-render after
    // forget_book. The invalid 1240 request adds none.
    EXPECT_EQ(cache.renders(), 6);
}

TEST_F(PageCacheTest, RefusesNamesThatAreNotPlainIds) {
    PageCache cache(dir_.path() / "pages");
    // Empty, dot-dot, slash, space, newline, absolute and overlong ids are all refused before any
    // render, so renders() stays 0.
    for (const char* id : {"", "..", "../b1", "b1/x", "a b", "b1\n", "/etc",
                           "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        Result<Bytes> page = cache.page(id, pdf_, 1, PageSize::thumb);
        ASSERT_FALSE(page.ok()) << id;
        EXPECT_EQ(page.error().kind, ErrorKind::invalid_argument) << id;
    }
    EXPECT_EQ(cache.renders(), 0);
    EXPECT_EQ(cache.page("b1", dir_.path() / "gone.pdf", 1, PageSize::thumb).error().kind,
              ErrorKind::file_missing);
}

TEST_F(PageCacheTest, FailedRendersAreRememberedNotStored) {
    fs::path broken = dir_.write("b2.pdf", std::string("%PDF-1.4\nnot really"));
    PageCache cache(dir_.path() / "pages");
    Result<Bytes> first = cache.page("b2", broken, 1, PageSize::thumb);
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.error().kind, ErrorKind::not_pdf);
    // The remembered not_pdf error is returned without rendering again, and no folder is created
    // for b2.
    Result<Bytes> again = cache.page("b2", broken, 1, PageSize::thumb);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().kind, ErrorKind::not_pdf);
    EXPECT_EQ(cache.renders(), 1);
    EXPECT_FALSE(fs::exists(dir_.path() / "pages" / "b2"));

    // A new upload under the same name is a new PDF version: it renders.
    Result<Bytes> fixed = demo_pdf("Fixed", 1, 0x224466);
    fs::rename(dir_.write("b2.new.pdf", fixed.value()), broken);
    // The renamed file is a new version, so the remembered failure does not apply to it.
    EXPECT_TRUE(cache.page("b2", broken, 1, PageSize::thumb).ok());

    // Page numbers beyond the book are the caller's mistake, not remembered.
    EXPECT_EQ(cache.page("b2", broken, 5, PageSize::thumb).error().kind,
              ErrorKind::page_out_of_range);
    EXPECT_EQ(cache.page("b2", broken, 5, PageSize::thumb).error().kind,
              ErrorKind::page_out_of_range);
    // Trace to 4: one render for the broken file, one for the fixed page 1, and one for each
    // page-5 request, because out-of-range errors are not remembered.
    EXPECT_EQ(cache.renders(), 4);
}

TEST_F(PageCacheTest, FailuresAreForgottenAfterTheirTime) {
    fs::path broken = dir_.write("b3.pdf", std::string("not a pdf"));
    CacheOptions options;
    // With zero failure memory each failure expires at once, so the second request renders again
    // and renders() reaches 2.
    options.failure_memory = std::chrono::seconds(0);
    PageCache cache(dir_.path() / "pages", options);
    EXPECT_FALSE(cache.page("b3", broken, 1, PageSize::thumb).ok());
    EXPECT_FALSE(cache.page("b3", broken, 1, PageSize::thumb).ok());
    EXPECT_EQ(cache.renders(), 2);
}

TEST(RenderSlots, TilesRunBesideRunningPagesAndGoBeforeWaitingOnes) {
    // With one slot, the test expects a page render and a tile render to be held at the same time,
    // with the tile using an extra slot.
    RenderSlots slots(1);
    std::optional<RenderSlots::Held> page(slots.take(RenderSlots::Priority::page));
    // The extra slot: a tile does not wait for the page that runs.
    std::optional<RenderSlots::Held> tile(slots.take(RenderSlots::Priority::tile));

    std::mutex order_mutex;
    std::vector<std::string> order;
    // Polls every millisecond until the condition holds, so each thread is known to be blocked
    // before the next one starts.
    auto wait_for = [&](auto done) {
        while (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::vector<std::thread> renders;
    auto start = [&](RenderSlots::Priority priority, std::string name) {
        renders.emplace_back([&, priority, name] {
            RenderSlots::Held held = slots.take(priority);
            std::lock_guard lock(order_mutex);
            order.push_back(name);
        });
    };
    // Starting threads one at a time makes the waiting order page 1, page 2, then tile.
    start(RenderSlots::Priority::page, "page 1");
    wait_for([&] { return slots.waiting() == 1; });
    start(RenderSlots::Priority::page, "page 2");
    wait_for([&] { return slots.waiting() == 2; });
    start(RenderSlots::Priority::tile, "tile");
    wait_for([&] { return slots.waiting() == 3; });

    // Freeing the page slot must wake the tile ahead of both pages, even though the pages waited
    // longer.
    page.reset();
    wait_for([&] {
        std::lock_guard lock(order_mutex);
        return !order.empty();
    });
    {
        std::lock_guard lock(order_mutex);
        EXPECT_EQ(order, std::vector<std::string>{"tile"}) << "the freed slot goes to the tile, though the pages waited longer";
    }
    // Once the extra slot is free as well, the pages run. Each thread releases its slot when its
    // lambda ends, so all three finish and none is left waiting.
    tile.reset();
    for (std::thread& render : renders) render.join();
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(slots.waiting(), 0);
}

}  // namespace
}  // namespace quillmere::render
