// Finding words inside a book and its chapters: text read from a real PDF in
// the background after upload, searched as readers type in Persian and
// English, only on the pages the caller may read; a hostile PDF fails alone.
#include <cctype>
#include <chrono>
#include <thread>
#include <tuple>
#include <utility>

#include "domain/book_search.hpp"
#include "domain/book_text.hpp"
#include "fixtures.hpp"
#include "render/demo.hpp"
#include "service_fixture.hpp"
#include "storage/migrations.hpp"
#include "text_fixture.hpp"

namespace quillmere::service::testing {
namespace {

using render::Bytes;

// Exercises the book-text feature end to end over HTTP: a PDF is uploaded, a background reader
// extracts its words, and the search and outline endpoints are then queried. The BookTextTest
// fixture signs in an administrator for each test. Its helpers upload a PDF, poll text_status
// until it leaves "pending" or sixty seconds pass, and build search URLs. Free helpers flatten
// answers into page lists and snippet strings for comparison. Two tests without the fixture build
// an App on a temporary data folder, seed its SQLite database directly and poll text_status there,
// to check reading after a restart. url_encoded keeps letters, digits, '-', '_' and '.' as they
// are and writes every other byte as '%' plus its high and low nibble in hex, so '/' (0x2F)
// becomes %2F and each UTF-8 byte of a Persian letter gets its own %XX.
std::string url_encoded(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Keeps the hits' page numbers in the order the service returned them, so an expected {1, 4} also
// checks that hits come in ascending page order.
std::vector<int> pages_of(const json& answer) {
    std::vector<int> pages;
    for (const json& hit : answer["hits"]) pages.push_back(hit["page_number"].get<int>());
    return pages;
}

// Joins every segment's text, matched or not, so the excerpt can be compared as one string
// wherever the match highlights split it.
std::string snippet_text(const json& hit) {
    std::string text;
    for (const json& segment : hit["snippet"]) text += segment["text"].get<std::string>();
    return text;
}

class BookTextTest : public ServiceTest {
protected:
    // The admin session opened here supplies the token for uploads, status reads and searches that
    // must see every page.
    void SetUp() override {
        ServiceTest::SetUp();
        admin_ = sign_in_admin();
    }

    // The PDF goes up as the multipart field "file". The result is the HTTP status, or 0 when no
    // response came back, so a dropped connection fails the caller's 200 check instead of
    // dereferencing an empty result.
    int upload_pdf(const std::string& book, const Bytes& pdf) {
        httplib::MultipartFormDataItems items{{"file", std::string(pdf.begin(), pdf.end()), "book.pdf", "application/pdf"}};
        auto result = client().Post("/api/admin/books/" + book + "/upload-pdf", {{"Authorization", "Bearer " + admin_.access_token}}, items);
        return result ? result->status : 0;
    }

    // Values the tests rely on are "none" before any upload, "pending" while reading, then "ready"
    // or "failed".
    std::string text_status(const std::string& book) {
        return call("GET", "/api/admin/books/" + book, nullptr, admin_.access_token).body["text_status"];
    }

    // Waits, within a bound, for the background reader to settle the book's text.
    std::string settled_text_status(const std::string& book) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string status = text_status(book);
        // Sleeps 20 ms between reads, and only while the status is "pending". Any other value or
        // the deadline ends the loop, and the last status read is returned so the caller's
        // assertion shows it.
        while (status == "pending" && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            status = text_status(book);
        }
        return status;
    }

    // A published book holding the searchable PDF, its text read.
    std::string searchable_book(std::int64_t price = 0, int preview_pages = 0, bool published = true) {
        const std::string book = add_book("Searchable", price, "individual", published, 0, preview_pages);
        // Upload and settling are checked with EXPECT rather than ASSERT, so a failure is recorded
        // and the test still gets the book id.
        EXPECT_EQ(upload_pdf(book, render::testing::searchable_book_pdf()), 200);
        EXPECT_EQ(settled_text_status(book), "ready");
        return book;
    }

    // Only the typed text is encoded; `more` is appended raw, so extra parameters such as
    // "&limit=1" must already be URL-safe. An empty token searches as a guest.
    Answer search(const std::string& book, const std::string& typed, const std::string& token = "", const std::string& more = "") {
        return call("GET", "/api/books/" + book + "/search?q=" + url_encoded(typed) + more, nullptr, token);
    }

    Session admin_;
};

TEST_F(BookTextTest, FindsWordsAsReadersTypeThemInPersianAndEnglish) {
    const std::string book = searchable_book();
    // Each case pairs what a reader types with the pages expected, in ascending order; an empty
    // list means no page matches. For example "zircon" finds pages 1 and 4 by word beginning,
    // while "zirconia enamel" needs both words on one page and keeps only page 1.
    struct Case {
        const char* why;
        std::string typed;
        std::vector<int> pages;
    } cases[] = {
        {"a word's beginning finds the word", "zircon", {1, 4}},
        {"case does not matter", "ZIRCONIA crowns", {1, 4}},
        {"every word must be on the page", "zirconia enamel", {1}},
        {"a quoted phrase keeps its order", "\"zirconia crowns\"", {1}},
        {"a phrase in another order is another phrase", "\"crowns zirconia\"", {}},
        {"a phrase's last word by its beginning", "\"crowns of zirc\"", {4}},
        {"the non-joiner typed", "دندان‌پزشکی", {2}},
        {"the non-joiner left out", "دندانپزشکی", {2}},
        {"a Persian word's beginning", "دندان", {2}},
        {"Arabic kaf typed, Persian kaf printed", "كودكان", {2}},
        {"Persian kaf and yeh typed, Arabic printed", "کتاب یکی عربی", {3}},
        {"tatweel typed", "کـــتاب", {3}},
        {"harakat printed", "مدرسه", {2}},
        {"harakat typed", "مُدرسه", {2}},
        {"Latin digits find Persian digits", "1402", {2}},
        {"Arabic-Indic digits find Persian digits", "١٤٠٢", {2}},
        {"Persian digits find Arabic-Indic digits", "۲۰۲۴", {3}},
        {"a Persian phrase in reading order", "\"کودکان در سال\"", {2}},
        {"a Persian phrase against reading order", "\"سال در\"", {}},
        {"query syntax is only text", "-crowns: zirconia*^ \"crowns", {1, 4}},
        {"words of different pages", "zirconia دندان", {}},
        {"accents left out find accented letters", "sjogren behcet", {1}},
        {"accents typed find them too", "SJÖGREN Behçet", {1}},
        {"accents typed find plain letters", "zircönia", {1, 4}},
    };
    // All cases search the same ready book, so "total" must equal the number of listed pages and
    // no "pending" key may appear.
    for (const Case& c : cases) {
        const Answer answer = search(book, c.typed, admin_.access_token);
        ASSERT_EQ(answer.status, 200) << c.why << ": " << answer.raw;
        EXPECT_EQ(pages_of(answer.body), c.pages) << c.why;
        EXPECT_EQ(answer.body["total"], c.pages.size()) << c.why;
        EXPECT_FALSE(answer.body.contains("pending")) << c.why;
    }
}

TEST_F(BookTextTest, EachHitCarriesASnippetAndTheBoxesOfItsMatches) {
    const std::string book = searchable_book();
    const Answer english = search(book, "zirconia", admin_.access_token);
    ASSERT_EQ(english.status, 200) << english.raw;
    EXPECT_EQ(english.body["query"], "zirconia");
    const json& first = english.body["hits"][0];
    // The matched segment keeps the word as printed, "Zirconia", even though the query was lower
    // case.
    EXPECT_EQ(first["snippet"][0], json({{"text", "Zirconia"}, {"match", true}}));
    // Fifteen words on the page: the snippet shows twelve and says there is more.
    EXPECT_EQ(snippet_text(first), "Zirconia crowns resist chipping better than ENAMEL alone. The first page ends …");
    ASSERT_EQ(first["boxes"].size(), 1u);
    const json& box = first["boxes"][0];
    // Box coordinates are fractions of the page size: 40 points on a 420-point page gives about
    // 0.095.
    EXPECT_NEAR(box["x"].get<double>(), 40.0 / 420, 0.01);  // drawn 40 points in on a 420-point page
    EXPECT_NEAR(box["y"].get<double>(), 60.0 / 595, 0.02);
    EXPECT_GT(box["w"].get<double>(), 0.1);
    EXPECT_LT(box["h"].get<double>(), 0.05);
    EXPECT_EQ(english.body["hits"][1]["snippet"],
              json::parse(R"([{"text": "Crowns of ", "match": false}, {"text": "zirconia", "match": true},
                              {"text": " last for years.", "match": false}])"));

    const Answer persian = search(book, "\"در سال\"", admin_.access_token);
    ASSERT_EQ(persian.body["hits"].size(), 1u) << persian.raw;
    const json& hit = persian.body["hits"][0];
    // Both words of the quoted phrase form one matched segment, placed after the leading unmatched
    // text.
    EXPECT_EQ(hit["snippet"][1], json({{"text", "در سال"}, {"match", true}}));
    EXPECT_EQ(snippet_text(hit), "درمان دندانپزشکی کودکان در سال ۱۴۰۲ آغاز شد مَدرسه");
    ASSERT_EQ(hit["boxes"].size(), 2u);
    // Right to left: the word read first is drawn to the right of the second.
    EXPECT_GT(hit["boxes"][0]["x"].get<double>(), hit["boxes"][1]["x"].get<double>() + hit["boxes"][1]["w"].get<double>());

    // limit trims the hits to the first page, but total still counts both matching pages.
    const Answer limited = search(book, "zirconia", admin_.access_token, "&limit=1");
    EXPECT_EQ(pages_of(limited.body), std::vector<int>{1});
    EXPECT_EQ(limited.body["total"], 2);
    // A query with no word characters gives the empty answer rather than an error.
    EXPECT_EQ(search(book, "?!", admin_.access_token).body, json::parse(R"({"query": "?!", "total": 0, "hits": []})"));
}

TEST_F(BookTextTest, RefusesBadQueriesAndAnswersEmptyWithoutText) {
    const std::string book = add_book("No file yet", 0);
    const std::string base = "/api/books/" + book + "/search";
    std::string too_long;
    // The loop appends 201 copies of a two-byte UTF-8 letter, so the length limit is tested in
    // characters.
    for (int i = 0; i < 201; ++i) too_long += "ک";
    // Every path is refused: no q, an empty q, a blank q, more than 200 characters, a limit
    // outside 1 to 100, or a limit that is not a number.
    for (const std::string& path : {base, base + "?q=", base + "?q=%20%20", base + "?q=" + url_encoded(too_long),
                                    base + "?q=a&limit=0", base + "?q=a&limit=101", base + "?q=a&limit=x"}) {
        EXPECT_EQ(call("GET", path).status, 422) << path;
    }
    // Dropping two bytes removes one letter, leaving 200 characters (400 bytes), which is
    // accepted, so the limit counts characters, not bytes.
    EXPECT_EQ(call("GET", base + "?q=" + url_encoded(too_long.substr(2))).status, 200) << "200 characters are fine";
    // A well-formed query on an unknown book answers 404.
    EXPECT_EQ(call("GET", "/api/books/999999/search?q=a").status, 404);

    // With no PDF uploaded, the status is "none", and search and outline answer empty without a
    // "pending" flag.
    EXPECT_EQ(text_status(book), "none");
    EXPECT_EQ(call("GET", "/api/admin/books", nullptr, admin_.access_token).body["books"][0]["text_status"], "none");
    EXPECT_EQ(search(book, "zirconia").body, json::parse(R"({"query": "zirconia", "total": 0, "hits": []})"));
    EXPECT_EQ(call("GET", "/api/books/" + book + "/outline").body, json::parse(R"({"chapters": []})"));
}

TEST_F(BookTextTest, SearchesOnlyThePagesTheCallerMayRead) {
    // The first book costs 1,000 and previews one page. The second is free with a four-page
    // preview but unpublished.
    const std::string book = searchable_book(1'000, 1);
    const std::string hidden = searchable_book(0, 4, false);
    Session reader = sign_in("09127000001"), buyer = sign_in("09127000002");
    // The balance exactly covers the price, so the purchase must succeed.
    set_balance(buyer.user_id, 1'000);
    ASSERT_EQ(call("POST", "/api/books/" + book + "/purchase", nullptr, buyer.access_token).status, 200);

    struct Case {
        const char* who;
        std::string token;
        std::string typed;
        std::vector<int> pages;
    } cases[] = {
        {"a guest reads the preview", "", "zirconia", {1}},
        {"a guest reads nothing past it", "", "کودکان", {}},
        {"a customer without the book reads the preview", reader.access_token, "zirconia", {1}},
        {"nor past it", reader.access_token, "کتاب", {}},
        {"the owner reads every page", buyer.access_token, "zirconia", {1, 4}},
        {"also in Persian", buyer.access_token, "کودکان", {2}},
        {"an administrator reads every page", admin_.access_token, "کتاب", {3}},
    };
    for (const Case& c : cases) {
        const Answer answer = search(book, c.typed, c.token);
        ASSERT_EQ(answer.status, 200) << c.who;
        EXPECT_EQ(pages_of(answer.body), c.pages) << c.who;
        // Pages past the preview are left out of total as well as hits, so a guest cannot learn
        // how many hidden pages match.
        EXPECT_EQ(answer.body["total"], c.pages.size()) << c.who << ": hidden pages are not counted either";
    }

    // An unpublished book answers 404 to guests and customers alike, while the administrator still
    // searches all its pages.
    EXPECT_EQ(search(hidden, "zirconia").status, 404);
    EXPECT_EQ(search(hidden, "zirconia", reader.access_token).status, 404);
    EXPECT_EQ(call("GET", "/api/books/" + hidden + "/outline", nullptr, reader.access_token).status, 404);
    EXPECT_EQ(pages_of(search(hidden, "zirconia", admin_.access_token).body), (std::vector<int>{1, 4}));
}

TEST_F(BookTextTest, ChaptersComeFromThePdfOutlineForAnyoneWhoSeesTheBook) {
    // With no preview pages the chapters still show to a guest, since only seeing the book is
    // required.
    const std::string book = searchable_book(1'000, 0);
    json expected = json::array();
    for (const render::OutlineEntry& entry : render::testing::searchable_book_outline())
        expected.push_back({{"title", entry.title}, {"page_number", entry.page_number}, {"level", entry.level}});
    const Answer guest = call("GET", "/api/books/" + book + "/outline");
    ASSERT_EQ(guest.status, 200) << guest.raw;
    EXPECT_EQ(guest.body, json({{"chapters", expected}}));
}

TEST_F(BookTextTest, ANewPdfReplacesTheOldTextAndChapters) {
    const std::string book = searchable_book();
    // demo_pdf's result is unwrapped with value(); the new PDF has six pages.
    ASSERT_EQ(upload_pdf(book, render::demo_pdf("Replacement", 6, 0x336699).value()), 200);
    ASSERT_EQ(settled_text_status(book), "ready");
    // No old word survives the replacement: the first PDF's word now matches nothing.
    EXPECT_EQ(search(book, "zirconia", admin_.access_token).body["total"], 0);
    EXPECT_EQ(pages_of(search(book, "\"enamel of a permanent tooth\"", admin_.access_token).body), (std::vector<int>{2, 3, 4, 6}));
    EXPECT_EQ(call("GET", "/api/books/" + book + "/outline").body,
              json::parse(R"({"chapters": [{"title": "Chapter 1", "page_number": 2, "level": 0},
                                           {"title": "Chapter 2", "page_number": 5, "level": 0}]})"));
}

TEST_F(BookTextTest, AHostilePdfFailsItsOwnTextAndNothingElse) {
    const std::string bomb = add_book("Bomb", 0, "individual", true, 0, 1);
    // A valid one-page PDF whose page draws nested forms practically forever.
    const std::string hostile = render::testing::fan_out_pdf(8, 10);
    // The upload answers 200 at once because reading runs in the background.
    ASSERT_EQ(upload_pdf(bomb, Bytes(hostile.begin(), hostile.end())), 200);
    // Reading it takes at least its CPU limit, so it is still pending now.
    EXPECT_EQ(search(bomb, "anything").body,
              json::parse(R"({"query": "anything", "total": 0, "hits": [], "pending": true})"));
    EXPECT_EQ(call("GET", "/api/books/" + bomb + "/outline").body, json::parse(R"({"chapters": [], "pending": true})"));
    // The service keeps answering other requests while the worker is stuck on this PDF.
    EXPECT_EQ(call("GET", "/api/health").status, 200);

    EXPECT_EQ(settled_text_status(bomb), "failed");
    // Once reading has failed, the "pending" flag disappears and the answer is simply empty.
    EXPECT_EQ(search(bomb, "anything").body, json::parse(R"({"query": "anything", "total": 0, "hits": []})"));
    // The stopped worker was replaced: the next book is read as usual.
    const std::string book = searchable_book();
    EXPECT_EQ(pages_of(search(book, "zirconia", admin_.access_token).body), (std::vector<int>{1, 4}));
}

// Waits, within a bound, for the background reader to settle the book's text.
TextStatus settled_status(App& app, std::int64_t book, const std::string& pdf_name) {
    auto status = [&] { return app.db().read([&](SQLite::Database& c) { return text_status(c, book, pdf_name); }); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Each status() call reads the row afresh; the loop ends once the status is no longer pending
    // or after sixty seconds, and a final read is returned.
    while (status() == TextStatus::pending && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return status();
}

TEST(BookTextAtStart, BooksLeftUnreadOrFailedAreReadWhenTheServiceStarts) {
    render::testing::TempDir dir;
    Config config;
    config.data_dir = (dir.path() / "data").string();
    std::int64_t unread = 0;
    std::int64_t failed = 0;
    {
        // This App lives in an inner scope and is destroyed before the second App opens the same
        // data folder.
        App app(config);
        dir.write("data/books/old.pdf", render::testing::searchable_book_pdf());
        dir.write("data/books/stalled.pdf", render::testing::searchable_book_pdf());
        // The write lambda returns both new row ids as a pair, which std::tie unpacks into unread
        // and failed.
        std::tie(unread, failed) = app.db().write([&](SQLite::Database& c) {
            // A PDF stored while nothing read its text (an older data folder, a stop), and one
            // whose reading stalled once (a busy machine can make a good book time out).
            exec(c, "INSERT INTO books (title, page_count, pdf_path, created_at) VALUES ('Old', 4, 'old.pdf', 0)");
            const std::int64_t first = c.getLastInsertRowid();
            exec(c, "INSERT INTO books (title, page_count, pdf_path, created_at) VALUES ('Stalled', 4, 'stalled.pdf', 0)");
            const std::int64_t second = c.getLastInsertRowid();
            // Only the second book gets a book_text row, marked failed; the first has none.
            exec(c, "INSERT INTO book_text (book_id, pdf_path, status, layout) VALUES (?, 'stalled.pdf', 'failed', 0)", second);
            return std::pair{first, second};
        });
    }
    // The second App on the same config must pick up both books at start.
    App app(config);
    EXPECT_EQ(settled_status(app, unread, "old.pdf"), TextStatus::ready);
    // Until its turn comes the failed book still reads as failed, so wait for it to be ready.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto status = [&] { return app.db().read([&](SQLite::Database& c) { return text_status(c, failed, "stalled.pdf"); }); };
    // settled_status would return at once for a failed row because it waits only on "pending", so
    // this loop waits for "ready" itself.
    while (status() != TextStatus::ready && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(status(), TextStatus::ready);
}

TEST(BookTextAtStart, TextStoredInTheEarlierLayoutIsReadAgainAfterAnUpgrade) {
    render::testing::TempDir dir;
    Config config;
    config.data_dir = (dir.path() / "data").string();
    // The books folder must exist before the PDF is written into it.
    std::filesystem::create_directories(dir.path() / "data/books");
    dir.write("data/books/old.pdf", render::testing::searchable_book_pdf());
    {
        // A data folder from before the words' records: a book read and ready, one
        // word of its first page kept as JSON and its search text as bare tokens.
        SQLite::Database old((dir.path() / "data/quillmere.sqlite3").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The outer loop over names applies the two migrations in this order, whatever their order
        // in migrations().
        for (const char* name : {"001_init.sql", "002_book_text.sql"}) {
            for (const Migration& migration : migrations())
                if (migration.name == name) old.exec(migration.sql);
        }
        // Sets SQLite's user_version to 2, matching the two migrations applied.
        old.exec("PRAGMA user_version=2");
        old.exec("INSERT INTO books (id, title, page_count, preview_pages, pdf_path, created_at) VALUES (1, 'Old', 4, 4, 'old.pdf', 0)");
        old.exec("INSERT INTO book_text (book_id, pdf_path, status) VALUES (1, 'old.pdf', 'ready')");
        old.exec(R"(INSERT INTO book_page_words VALUES (1, 1, '[["Zirconia", 0.1, 0.1, 0.2, 0.03]]'))");
        old.exec("INSERT INTO book_page_text (rowid, text) VALUES (1048577, 'zirconia ')");
    }
    App app(config);
    ASSERT_EQ(settled_status(app, 1, "old.pdf"), TextStatus::ready);
    // Read again from the PDF: every page and the outline, not what the old layout held.
    const json answer = search_book(app, std::nullopt, 1, std::string("zirconia"), 20);
    // The old rows held words for page 1 only, so finding page 4 and the full first-page snippet
    // shows the PDF was read again.
    EXPECT_EQ(pages_of(answer), (std::vector<int>{1, 4})) << answer;
    EXPECT_EQ(snippet_text(answer["hits"][0]), "Zirconia crowns resist chipping better than ENAMEL alone. The first page ends …");
    EXPECT_EQ(answer["hits"][0]["boxes"].size(), 1u);
    EXPECT_EQ(book_chapters(app, std::nullopt, 1)["chapters"].size(), render::testing::searchable_book_outline().size());
}

}  // namespace
}  // namespace quillmere::service::testing
