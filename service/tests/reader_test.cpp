// Highlights, bookmarks and progress: each user reaches only their own.
#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

using ReaderTest = ServiceTest;

json stroke(const std::string& book, int page) {
    return {{"book_id", book}, {"page_number", page}, {"text", R"({"type":"pen","brush":"pen","points":[[1,2],[3,4]]})"},
            {"color", "#1D4ED8"}, {"x_percent", 1}, {"y_percent", 2}, {"w_percent", 2.4}, {"h_percent", 2}};
}

TEST_F(ReaderTest, HighlightsAreStoredPerUserAndOnlyTheOwnerDeletesThem) {
    // A free, published book of 20 pages. The 20 is what puts page 21 out of range in the cases
    // below. Only the owner buys it.
    const std::string book = add_book("Owned", 0, "individual", true, 20);
    Session owner = sign_in("09124000001"), stranger = sign_in("09124000002");
    ASSERT_EQ(call("POST", "/api/books/" + book + "/purchase", nullptr, owner.access_token).status, 200);

    Answer created = call("POST", "/api/reader/highlights", stroke(book, 3), owner.access_token);
    ASSERT_EQ(created.status, 201) << created.raw;
    // The request sent 2.4, and the test expects 2 back, so the stored width is not the exact
    // float that was sent.
    EXPECT_EQ(created.body["w_percent"], 2);
    EXPECT_EQ(created.body["book_id"], book);
    const std::string id = created.body["id"];

    EXPECT_EQ(call("GET", "/api/reader/highlights/" + book, nullptr, owner.access_token).body.size(), 1u);
    // Listing is scoped to the caller, so a stranger gets an empty list rather than an error.
    EXPECT_EQ(call("GET", "/api/reader/highlights/" + book, nullptr, stranger.access_token).body.size(), 0u);
    EXPECT_EQ(call("DELETE", "/api/reader/highlights/" + id, nullptr, stranger.access_token).status, 404);
    EXPECT_EQ(call("POST", "/api/reader/highlights", stroke(book, 3), stranger.access_token).status, 404)
        << "a book without preview that the caller does not own";
    EXPECT_EQ(call("DELETE", "/api/reader/highlights/" + id, nullptr, owner.access_token).status, 200);
    // The repeated delete answers 404, which shows the first delete really removed the record.
    EXPECT_EQ(call("DELETE", "/api/reader/highlights/" + id, nullptr, owner.access_token).status, 404);

    struct Case {
        std::string key;
        json value;
    };
    // Each case overwrites one field of an otherwise valid body. Pages 0 and 21 fall outside
    // 1..20, "3" and "a" have the wrong type, text 5 is not a string, "abc" is no numeric id,
    // "99999" names no book, and 1e300 is an unusable percentage. Either 422 or 404 is accepted.
    for (const Case& c : std::vector<Case>{{"page_number", 0}, {"page_number", 21}, {"page_number", "3"}, {"text", 5},
                                           {"book_id", "abc"}, {"book_id", "99999"}, {"x_percent", "a"}, {"x_percent", 1e300}}) {
        json body = stroke(book, 3);
        body[c.key] = c.value;
        const int status = call("POST", "/api/reader/highlights", body, owner.access_token).status;
        EXPECT_TRUE(status == 422 || status == 404) << c.key << '=' << c.value.dump() << " -> " << status;
    }
    // Without a token the route answers 401 before looking at the book.
    EXPECT_EQ(call("GET", "/api/reader/highlights/" + book).status, 401);
}

TEST_F(ReaderTest, MyNotesListsNotesAndMarkedPagesAcrossBooksNewestFirstAndOnlyTheCallers) {
    const std::string atlas = add_book("Atlas", 0, "individual", true, 20), guide = add_book("Guide", 0, "individual", true, 20);
    Session reader = sign_in("09124000011"), other = sign_in("09124000012");
    for (const std::string& book : {atlas, guide}) {
        ASSERT_EQ(call("POST", "/api/books/" + book + "/purchase", nullptr, reader.access_token).status, 200);
        ASSERT_EQ(call("POST", "/api/books/" + book + "/purchase", nullptr, other.access_token).status, 200);
    }
    // Each call advances the app clock by 10, so the records get strictly increasing times and the
    // newest-first order is fixed. A failing ASSERT here returns only from the lambda, so the test
    // goes on.
    auto add = [&](const Session& who, const std::string& book, int page, const std::string& text) {
        json body = stroke(book, page);
        body["text"] = text;
        ASSERT_EQ(call("POST", "/api/reader/highlights", body, who.access_token).status, 201);
        app().advance_clock(10);  // each record a little newer than the one before
    };
    const std::string marker = R"({"type":"pen","brush":"highlighter","points":[[1,2],[3,4]]})";
    add(reader, atlas, 3, marker);
    add(reader, atlas, 3, marker);  // two strokes on one page: one entry
    add(reader, atlas, 4, R"({"type":"pen","brush":"pen","points":[[1,2],[3,4]]})");  // pen strokes are not listed
    add(reader, atlas, 5, R"({"type":"text","body":"Check the canal length","fontSize":2.6})");
    add(reader, guide, 7, R"({"type":"text","body":"100% of cases","fontSize":2.6})");
    // Text that is not JSON is stored (201) but is expected to stay out of the notes list.
    add(reader, guide, 8, "not JSON at all");
    add(other, guide, 9, R"({"type":"text","body":"someone else's canal","fontSize":2.6})");

    // Of the reader's six records, three entries are expected. The two highlighter strokes on page
    // 3 merge into one, and page 4 (pen) and page 8 (not JSON) drop out. Newest first, that leaves
    // Guide page 7, then Atlas page 5, then Atlas page 3.
    const json all = call("GET", "/api/reader/notes", nullptr, reader.access_token).body["notes"];
    ASSERT_EQ(all.size(), 3u) << all.dump();
    EXPECT_EQ(all[0]["book_title"], "Guide");
    EXPECT_EQ(all[0]["text"], "100% of cases");
    EXPECT_EQ(all[1]["kind"], "note");
    EXPECT_EQ(all[1]["page_number"], 5);
    EXPECT_EQ(all[2]["kind"], "highlight");
    EXPECT_EQ(all[2]["page_number"], 3);
    // Marked-page entries carry no text, only the page.
    EXPECT_TRUE(all[2]["text"].is_null());

    struct Case {
        const char* q;
        std::vector<int> pages;
    };
    // "CANAL" is expected to match "canal" on page 5 regardless of case, but not the other user's
    // note. "%" is expected to match only the note that literally holds it, not every note.
    for (const Case& c : {Case{"CANAL", {5}}, Case{"100%", {7}}, Case{"%", {7}}, Case{"nothing like it", {}}}) {
        const Answer found =
            call("GET", std::string("/api/reader/notes?q=") + httplib::detail::encode_query_param(c.q), nullptr, reader.access_token);
        std::vector<int> pages;
        for (const json& note : found.body["notes"]) pages.push_back(note["page_number"]);
        EXPECT_EQ(pages, c.pages) << c.q;
    }
    EXPECT_EQ(call("GET", "/api/reader/notes").status, 401);
}

TEST_F(ReaderTest, BookmarksAndProgressBelongToTheirUser) {
    // A paid book with 30 pages and 5 preview pages. Neither user buys it, yet a bookmark on page
    // 4 is expected to succeed because page 4 lies within the preview.
    const std::string book = add_book("Preview", 5'000'000, "individual", true, 30, 5);
    Session a = sign_in("09124000003"), b = sign_in("09124000004");

    Answer mark = call("POST", "/api/reader/bookmarks", {{"book_id", book}, {"page_number", 4}}, a.access_token);
    ASSERT_EQ(mark.status, 201) << mark.raw;
    // Bookmarking the same page again returns the existing id instead of creating a second record.
    EXPECT_EQ(call("POST", "/api/reader/bookmarks", {{"book_id", book}, {"page_number", 4}}, a.access_token).body["id"], mark.body["id"]);
    // "prev" is expected to find the title "Preview", so the search ignores case.
    Answer all = call("GET", "/api/reader/bookmarks/all?search=prev", nullptr, a.access_token);
    ASSERT_EQ(all.body.size(), 1u);
    EXPECT_EQ(all.body[0]["book_title"], "Preview");
    EXPECT_EQ(call("GET", "/api/reader/bookmarks/all", nullptr, b.access_token).body.size(), 0u);
    EXPECT_EQ(call("GET", "/api/reader/bookmarks/" + book, nullptr, b.access_token).body.size(), 0u);
    EXPECT_EQ(call("DELETE", "/api/reader/bookmarks/" + mark.body["id"].get<std::string>(), nullptr, b.access_token).status, 404);
    EXPECT_EQ(call("GET", "/api/reader/bookmarks/" + book, nullptr, a.access_token).body.size(), 1u);

    // Before any PUT, the progress answer holds a null page number rather than an error.
    EXPECT_EQ(call("GET", "/api/reader/progress/" + book, nullptr, a.access_token).body["page_number"], nullptr);
    EXPECT_EQ(call("PUT", "/api/reader/progress/" + book, {{"page_number", 12}}, a.access_token).status, 200);
    EXPECT_EQ(call("GET", "/api/reader/progress/" + book, nullptr, a.access_token).body["page_number"], 12);
    EXPECT_EQ(call("GET", "/api/reader/progress/" + book, nullptr, b.access_token).body["page_number"], nullptr);
    // Page 0 and page 31 fall outside 1..30, -1 is negative, "5" is a string, and 1e20 is a float.
    // Each of these is expected to get 422.
    for (const json& page : {json(0), json(31), json(-1), json("5"), json(1e20)})
        EXPECT_EQ(call("PUT", "/api/reader/progress/" + book, {{"page_number", page}}, a.access_token).status, 422) << page.dump();
}

}  // namespace
}  // namespace quillmere::service::testing
