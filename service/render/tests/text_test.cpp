// Page text and outlines: the reading order rules on poppler-like boxes, then
// real PDFs (Pango-made Persian and English, a rotated page, a hostile page).
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "text_fixture.hpp"

namespace quillmere::render {
namespace {

using testing::TempDir;

// Gives every extraction in these tests five seconds of wall time and two seconds of CPU; the
// hostile page further down must be stopped inside this budget and report timed_out.
Limits text_limits() {
    Limits limits;
    limits.wall_time = std::chrono::milliseconds(5000);
    limits.cpu_seconds = 2;
    return limits;
}

// Keeps only each word's text, in the given order, so a comparison shows the reading order as a
// plain list of strings.
std::vector<std::string> texts_of(const std::vector<Word>& words) {
    std::vector<std::string> texts;
    for (const Word& word : words) texts.push_back(word.text);
    return texts;
}

// Returns the first word whose text matches exactly, or nullptr; the pointer points into `words`,
// so it is only usable while that vector lives unchanged.
const Word* find_word(const std::vector<Word>& words, const std::string& text) {
    for (const Word& word : words)
        if (word.text == text) return &word;
    return nullptr;
}

// Runs laid side by side on one line from x = 10, 10 wide each; "|" in a
// run's text is a gap of 4 after it (a space), otherwise the next run touches.
std::vector<TextBox> line_of(const std::vector<std::string>& runs, double y = 100, bool flag_every_gap = false) {
    std::vector<TextBox> boxes;
    double x = 10;
    for (std::string run : runs) {
        // An empty run can never be spaced, because back() is only read when the run has text.
        const bool spaced = !run.empty() && run.back() == '|';
        if (spaced) run.pop_back();
        // The third field marks a space after the box: set for a "|" run, or for every run when
        // flag_every_gap asks for boxes that touch yet still claim a space.
        boxes.push_back(TextBox{run, Box{x, y, 10, 12}, spaced || flag_every_gap});
        // For example {"Dental|", "care"} gives boxes at x = 10 and x = 24, leaving a gap of 4
        // between 20 and 24.
        x += spaced ? 14 : 10;
    }
    return boxes;
}

TEST(ReadingOrder, PutsWordsOfBothDirectionsInTheOrderTheyAreRead) {
    // Runs are listed left to right as drawn, so a right-to-left word shows its letters reversed:
    // {"ل", "ا", "س|", "ر", "د"} read from the right gives "در", then after the gap "سال"; in the
    // last case the left-to-right "CT scan" and the digits keep their drawn order inside the
    // right-to-left line.
    struct Case {
        const char* name;
        std::vector<TextBox> boxes;
        std::vector<std::string> words;
    } cases[] = {
        {"left to right words stay as they are", line_of({"Dental|", "care"}), {"Dental", "care"}},
        {"a right-to-left line drawn one letter per run",
         line_of({"ل", "ا", "س|", "ر", "د"}), {"در", "سال"}},
        {"whole runs with their letters reversed, cut at a non-joiner",
         line_of({"ناکدوک|", "یکشزپ", "نادند"}), {"دندانپزشکی", "کودکان"}},
        {"poppler's spaces between touching letters are ignored",
         line_of({"ه", "س", "ر", "د", "م"}, 100, true), {"مدرسه"}},
        {"a mark stays after its letter", line_of({"ه", "س", "ر", "د", "م", "َ"}), {"مَدرسه"}},
        {"a right-to-left run inside a left-to-right line",
         line_of({"Second|", "page|", "مود|", "لصف"}), {"Second", "page", "فصل", "دوم"}},
        {"left-to-right words and numbers inside a right-to-left line",
         line_of({"۱۴۰۲|", "CT|", "scan|", "لاس|", "رد|", "ناکدوک"}), {"کودکان", "در", "سال", "CT", "scan", "۱۴۰۲"}},
    };
    // EXPECT rather than ASSERT, so every failing case is reported with its name, not only the
    // first.
    for (const Case& c : cases) {
        EXPECT_EQ(texts_of(words_in_reading_order(c.boxes)), c.words) << c.name;
    }
}

TEST(ReadingOrder, KeepsLinesApartAndBoxesWholeWords) {
    // First line at y = 100: three touching right-to-left letters, a gap, then "Top" at x = 44.
    std::vector<TextBox> boxes = line_of({"ل", "ا", "س|", "Top"}, 100);
    for (TextBox box : line_of({"Next|", "line"}, 120)) boxes.push_back(box);
    const std::vector<Word> words = words_in_reading_order(boxes);
    // ASSERT, so the indexing into words below is known to be in range.
    ASSERT_EQ(texts_of(words), (std::vector<std::string>{"سال", "Top", "Next", "line"}));
    // The three letters of "سال" make one box from the first letter's left edge to the last one's right.
    EXPECT_DOUBLE_EQ(words[0].box.x, 10);
    // Letters at x = 10, 20 and 30, each 10 wide, end at 40; the gap of 4 after "س" is not part of
    // the box, hence 30 and not 34.
    EXPECT_DOUBLE_EQ(words[0].box.width, 30);
    EXPECT_DOUBLE_EQ(words[2].box.y, 120);
}

// The book is built and written once for the whole suite and shared by its tests; book_ names a
// file inside dir_, so it is deleted first.
class TextOfABook : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        book_ = new std::filesystem::path(dir_->write("book.pdf", testing::searchable_book_pdf()));
    }
    static void TearDownTestSuite() {
        delete book_;
        delete dir_;
    }
    static TempDir* dir_;
    static std::filesystem::path* book_;
};
// Static members are defined out of class and stay null until SetUpTestSuite runs.
TempDir* TextOfABook::dir_ = nullptr;
std::filesystem::path* TextOfABook::book_ = nullptr;

TEST_F(TextOfABook, ReadsPersianAndEnglishPagesInReadingOrderWithTheirBoxes) {
    // Asks for pages 1 to 9 of a four-page book.
    Result<std::vector<PageText>> pages = extract_page_text(*book_, 1, 9, text_limits());
    ASSERT_TRUE(pages.ok()) << pages.error().message;
    ASSERT_EQ(pages.value().size(), 4u) << "pages past the end are left out";
    EXPECT_EQ(pages.value()[0].page_number, 1);
    EXPECT_EQ(texts_of(pages.value()[0].words)[0], "Zirconia");

    // Index 1 is the second page, the Persian one.
    const std::vector<Word>& persian = pages.value()[1].words;
    // Poppler drops the non-joiner; the word's two parts come back as one.
    EXPECT_EQ(texts_of(persian), (std::vector<std::string>{"درمان", "دندانپزشکی", "کودکان", "در", "سال", "۱۴۰۲", "آغاز",
                                                          "شد", "مَدرسه"}));
    const Word* in = find_word(persian, "در");
    const Word* year = find_word(persian, "سال");
    ASSERT_TRUE(in && year);
    // In a right-to-left line the word read first lies further right, so its left edge must pass
    // the other word's right edge.
    EXPECT_GT(in->box.x, year->box.x + year->box.width) << "read first, drawn further right";
    for (const Word& word : persian) {
        EXPECT_GT(word.box.width, 0) << word.text;
        // Boxes are fractions of the page size, so no word may reach past the right edge at 1.
        EXPECT_LE(word.box.x + word.box.width, 1) << word.text;
        // All words share one font size, so their heights agree to within 0.02 of the page height.
        EXPECT_NEAR(word.box.height, persian[0].box.height, 0.02) << word.text;
    }
    // "درمان" and "سال" (indices 0 and 4) share a line, so their tops agree to within 0.005.
    EXPECT_NEAR(persian[0].box.y, persian[4].box.y, 0.005) << "one line";
    // The last word starts more than half a line height below the first, so it is on the next
    // line.
    EXPECT_GT(persian.back().box.y, persian[0].box.y + persian[0].box.height / 2) << "the second line is below";
    // The third page's Arabic letter forms (ك, ي) and Arabic-Indic digits come back as drawn, not
    // turned into their Persian forms.
    EXPECT_EQ(texts_of(pages.value()[2].words), (std::vector<std::string>{"كتاب", "عربي", "يكي", "از", "٢٠٢٤", "است"}));
}

TEST_F(TextOfABook, MeasuresBoxesOnTheRotatedPageAsShown) {
    // A 100 x 50 page turned a quarter clockwise shows 50 wide and 100 high; text
    // near its unturned top-left corner ends up near the top-right corner.
    const std::string content = "BT /F1 8 Tf 5 40 Td (Hello) Tj ET";
    const std::string pdf = testing::make_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] /Rotate 90 /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        testing::stream_object("", content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
    // Only page 1 is asked for; the page has a single word.
    Result<std::vector<PageText>> pages = extract_page_text(dir_->write("rotated.pdf", pdf), 1, 1, text_limits());
    ASSERT_TRUE(pages.ok()) << pages.error().message;
    ASSERT_EQ(pages.value().at(0).words.size(), 1u);
    const Box box = pages.value()[0].words[0].box;
    // As fractions of the shown page: more than 0.6 across and less than 0.15 down puts it near
    // the top-right corner.
    EXPECT_GT(box.x, 0.6);
    EXPECT_LT(box.y, 0.15);
    EXPECT_GT(box.height, box.width) << "the word runs down the shown page";
}

TEST_F(TextOfABook, ReadsANewFileUnderTheSameNameAfresh) {
    // Workers keep the last book open between jobs; what is now at the path is what counts.
    const std::filesystem::path path = dir_->write("changing.pdf", testing::searchable_book_pdf());
    // The first read must see the book's four pages, so a stale document would show up as four
    // pages below.
    Result<std::vector<PageText>> before = extract_page_text(path, 1, 4, text_limits());
    ASSERT_TRUE(before.ok()) << before.error().message;
    ASSERT_EQ(before.value().size(), 4u);
    // The same name now holds a single 200 x 100 page with one word.
    dir_->write("changing.pdf", testing::make_pdf({
                                    "<< /Type /Catalog /Pages 2 0 R >>",
                                    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 5 0 R >> >> "
                                    "/Contents 4 0 R >>",
                                    testing::stream_object("", "BT /F1 12 Tf 10 50 Td (Replaced) Tj ET"),
                                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                }));
    Result<std::vector<PageText>> after = extract_page_text(path, 1, 4, text_limits());
    ASSERT_TRUE(after.ok()) << after.error().message;
    // One page, not four: the earlier document was not reused.
    ASSERT_EQ(after.value().size(), 1u);
    EXPECT_EQ(texts_of(after.value()[0].words), std::vector<std::string>{"Replaced"});
}

TEST_F(TextOfABook, ReadsTheOutlineWithLevelsAndPages) {
    // A relative path, as a data folder given on the command line makes it.
    Result<std::vector<OutlineEntry>> outline = extract_outline(std::filesystem::relative(*book_), text_limits());
    ASSERT_TRUE(outline.ok()) << outline.error().message;
    const std::vector<OutlineEntry>& expected = testing::searchable_book_outline();
    // ASSERT on the count, so the loop below can index both lists safely.
    ASSERT_EQ(outline.value().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(outline.value()[i].title, expected[i].title);
        EXPECT_EQ(outline.value()[i].page_number, expected[i].page_number) << expected[i].title;
        EXPECT_EQ(outline.value()[i].level, expected[i].level) << expected[i].title;
    }

    // A second document, made by demo_pdf rather than the fixture, must have its three entries and
    // their pages read as well.
    Result<Bytes> demo = demo_pdf("Chapters", 9, 0x446688);
    Result<std::vector<OutlineEntry>> chapters = extract_outline(dir_->write("demo.pdf", demo.value()), text_limits());
    ASSERT_TRUE(chapters.ok()) << chapters.error().message;
    ASSERT_EQ(chapters.value().size(), 3u);
    EXPECT_EQ(chapters.value()[1].title, "Chapter 2");
    EXPECT_EQ(chapters.value()[1].page_number, 5);

    // A PDF with no outline is a success with an empty list, not an error.
    Result<std::vector<OutlineEntry>> none =
        extract_outline(dir_->write("plain.pdf", testing::single_page_pdf(100, 100, "0 g 0 0 10 10 re f")), text_limits());
    ASSERT_TRUE(none.ok()) << none.error().message;
    EXPECT_TRUE(none.value().empty());
}

TEST_F(TextOfABook, AHostilePageIsStoppedAndBrokenInputFailsCleanly) {
    // Eight levels of ten nested forms: a tiny file that takes far longer to draw than the limits
    // allow.
    const auto bomb = dir_->write("bomb.pdf", testing::fan_out_pdf(8, 10));
    Result<std::vector<PageText>> stuck = extract_page_text(bomb, 1, 1, text_limits());
    ASSERT_FALSE(stuck.ok());
    EXPECT_EQ(stuck.error().kind, ErrorKind::timed_out) << stuck.error().message;
    // After a timed-out job the next extraction on the book still succeeds.
    EXPECT_TRUE(extract_page_text(*book_, 4, 4, text_limits()).ok()) << "the next job runs";

    // Bytes that are not a PDF at all give not_pdf rather than a generic failure.
    EXPECT_EQ(extract_page_text(dir_->write("text.pdf", std::string("not a document")), 1, 1, text_limits()).error().kind,
              ErrorKind::not_pdf);
    EXPECT_EQ(extract_outline(dir_->path() / "missing.pdf", text_limits()).error().kind, ErrorKind::file_missing);
    // A first page after the last page is rejected as invalid_argument before any reading.
    EXPECT_EQ(extract_page_text(*book_, 3, 2, text_limits()).error().kind, ErrorKind::invalid_argument);
}

}  // namespace
}  // namespace quillmere::render
