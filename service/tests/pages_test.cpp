// Page images and file uploads: who may read which page, and what uploads are refused.
#include <fstream>

#include "domain/book_media.hpp"
#include "files/uploads.hpp"

#include "render/demo.hpp"
#include <set>

#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

using PagesTest = ServiceTest;

// Renders a demo PDF with `pages` pages and returns its bytes as a string for a multipart upload;
// a failed render is reported by EXPECT_TRUE.
std::string demo_pdf_bytes(int pages) {
    auto pdf = render::demo_pdf("Test Book", pages, 0x336699);
    EXPECT_TRUE(pdf);
    return std::string(pdf.value().begin(), pdf.value().end());
}

// The same for a demo cover JPEG `width` pixels wide; the tests below expect a height of 1.5 times
// the width, so 1200 wide is 1800 high.
std::string demo_cover_bytes(int width) {
    auto jpeg = render::demo_cover_jpeg("Cover", 0x336699, width);
    EXPECT_TRUE(jpeg);
    return std::string(jpeg.value().begin(), jpeg.value().end());
}

/** Width and height from a JPEG's frame header; {0, 0} when there is none. */
std::pair<int, int> jpeg_size(const std::string& jpeg) {
    // Starts after the two start bytes and walks segment by segment: each is 0xFF, a marker byte
    // and a two-byte big-endian length that counts itself but not those two, hence the jump of 2
    // plus the length. The i + 9 bound keeps the header bytes read below in range.
    for (std::size_t i = 2; i + 9 < jpeg.size();) {
        // A byte other than 0xFF where a segment should start means the walk has lost its place,
        // so the result is {0, 0}.
        if (static_cast<unsigned char>(jpeg[i]) != 0xFF) return {0, 0};
        const unsigned char marker = static_cast<unsigned char>(jpeg[i + 1]);
        auto byte = [&](std::size_t at) { return static_cast<int>(static_cast<unsigned char>(jpeg[at])); };
        // The frame header holds the height at offsets 5–6 and the width at 7–8, both big-endian;
        // the pair is returned width first.
        if (marker >= 0xC0 && marker <= 0xC2) return {byte(i + 7) * 256 + byte(i + 8), byte(i + 5) * 256 + byte(i + 6)};
        i += 2 + static_cast<std::size_t>(byte(i + 2) * 256 + byte(i + 3));
    }
    return {0, 0};
}

class UploadingTest : public ServiceTest {
protected:
    // Posts one multipart file field with the bearer token and turns the reply into an Answer.
    // With no response the Answer stays default-built; a non-JSON body parses into a discarded
    // value instead of throwing, and the text stays in raw for failure messages.
    Answer upload(const std::string& path, const std::string& bytes, const std::string& filename, const std::string& token) {
        httplib::MultipartFormDataItems items{{"file", bytes, filename, "application/octet-stream"}};
        httplib::Headers headers{{"Authorization", "Bearer " + token}};
        auto result = client().Post(path, headers, items);
        Answer answer;
        if (!result) return answer;
        answer.status = result->status;
        answer.raw = result->body;
        answer.body = json::parse(result->body, nullptr, false);
        return answer;
    }
};

TEST_F(UploadingTest, APdfUploadCountsPagesAndTheirImagesFollowEntitlement) {
    Session admin = sign_in_admin();
    Session reader = sign_in("09126000001"), buyer = sign_in("09126000002");
    const std::string book = add_book("Rendered", 1'000, "individual", true, 0, 2);
    const std::string hidden = add_book("Hidden", 1'000, "individual", false, 0, 2);

    Answer uploaded = upload("/api/admin/books/" + book + "/upload-pdf", demo_pdf_bytes(5), "whatever.pdf", admin.access_token);
    ASSERT_EQ(uploaded.status, 200) << uploaded.raw;
    EXPECT_EQ(uploaded.body["page_count"], 5);
    EXPECT_EQ(uploaded.body["book"]["page_count"], 5);
    // The stored file name carries "b", the book id and a dash.
    EXPECT_NE(uploaded.body["book"]["pdf_path"].get<std::string>().find("b" + book + "-"), std::string::npos);
    // The hidden book gets a rendered PDF too, so its 404 for a reader below comes from
    // visibility, not from a missing file.
    ASSERT_EQ(upload("/api/admin/books/" + hidden + "/upload-pdf", demo_pdf_bytes(3), "h.pdf", admin.access_token).status, 200);
    set_balance(buyer.user_id, 1'000);
    ASSERT_EQ(call("POST", "/api/books/" + book + "/purchase", nullptr, buyer.access_token).status, 200);

    struct Case {
        std::string path;
        std::string token;
        int status;
    };
    const std::string pages = "/api/books/" + book + "/pages/";
    // Pages 1 and 2 are open to anyone and page 3 only to the buyer and the admin; page 6 of a
    // five-page book, page 0 and an encoded slash are 404; a forged token is 401 even on an open
    // page; the hidden book is 404 to a reader but served to the admin.
    for (const Case& c : std::vector<Case>{
             {pages + "1", "", 200},                       // within the preview, even for a guest
             {pages + "2/thumb", reader.access_token, 200},
             {pages + "3", reader.access_token, 403},
             {pages + "3", "", 403},
             {pages + "3", buyer.access_token, 200},
             {pages + "5/thumb", admin.access_token, 200},
             {pages + "6", buyer.access_token, 404},
             {pages + "0", buyer.access_token, 404},
             {pages + "..%2f1", buyer.access_token, 404},
             {pages + "1", "forged.token.value", 401},
             {"/api/books/" + hidden + "/pages/1", reader.access_token, 404},
             {"/api/books/" + hidden + "/pages/1", admin.access_token, 200},
         }) {
        auto result = client().Get(c.path, c.token.empty() ? httplib::Headers{} : httplib::Headers{{"Authorization", "Bearer " + c.token}});
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, c.status) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(result->get_header_value("Content-Type"), "image/jpeg") << c.path;
            EXPECT_EQ(result->body.compare(0, 3, "\xFF\xD8\xFF"), 0) << c.path;
            EXPECT_EQ(result->get_header_value("Cache-Control"), "private, no-cache");
        }
    }
    // A second read comes from the cache on disk.
    const int renders = app().pages().renders();
    auto again = client().Get(pages + "1");
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(app().pages().renders(), renders);
}

TEST_F(UploadingTest, ReadingWidthsAreRenderedOnceEachAndGuardedLikeThePage) {
    Session admin = sign_in_admin();
    Session reader = sign_in("09126000011");
    const std::string book = add_book("Sharp", 1'000, "individual", true, 0, 1);
    ASSERT_EQ(upload("/api/admin/books/" + book + "/upload-pdf", demo_pdf_bytes(3), "s.pdf", admin.access_token).status, 200);
    const std::string page = "/api/books/" + book + "/pages/1";

    std::set<std::string> etags;
    // Each allowed width is fetched twice: the first answer is exactly that wide, the second must
    // be the same bytes with no new render.
    for (int width : {1240, 1860, 2480, 3720}) {
        const std::string path = page + "?w=" + std::to_string(width);
        auto first = client().Get(path);
        ASSERT_EQ(first->status, 200) << width;
        EXPECT_EQ(jpeg_size(first->body).first, width);
        etags.insert(first->get_header_value("ETag"));
        const int renders = app().pages().renders();
        EXPECT_EQ(client().Get(path)->body, first->body) << width;
        EXPECT_EQ(app().pages().renders(), renders) << "each width is rendered once";
    }
    EXPECT_EQ(etags.size(), 4u) << "each width has a validator of its own";
    // A request without w has the same tag as w=1240, so it is served at that width.
    EXPECT_EQ(client().Get(page)->get_header_value("ETag"), client().Get(page + "?w=1240")->get_header_value("ETag"));

    // Any width other than the four allowed ones is refused, including zero, non-numbers and very
    // large values.
    for (const char* bad : {"?w=1000", "?w=0", "?w=abc", "?w=99999"})
        EXPECT_EQ(client().Get(page + bad)->status, 422) << bad;
    const httplib::Headers as_reader{{"Authorization", "Bearer " + reader.access_token}};
    // Asking for a width does not get round entitlement: page 2 at the largest width is still 403
    // to a reader who has not bought.
    EXPECT_EQ(client().Get("/api/books/" + book + "/pages/2?w=3720", as_reader)->status, 403) << "outside the preview";
}

TEST_F(UploadingTest, PageTilesAreGuardedAndValidatedLikeThePage) {
    const std::string admin = sign_in_admin().access_token;
    const std::string reader = sign_in("09126000021").access_token;
    const std::string book = add_book("Tiled", 1'000, "individual", true, 0, 1);
    const Answer uploaded =
        upload("/api/admin/books/" + book + "/upload-pdf", demo_pdf_bytes(3), "t.pdf", admin);
    ASSERT_EQ(uploaded.status, 200) << uploaded.raw;
    const std::string pages = "/api/books/" + book + "/pages/";
    const std::string buy = "Buy this book to read this page";
    const std::string bad_width = "'width' must be 4960 or 7440";

    // An A5 page is 4960 x 7026 px at the first tile width and 7440 x 10540 px at the second.
    struct Case {
        std::string path;
        std::string token;
        int status;
        std::pair<int, int> size;  // of the tile; the detail otherwise
        std::string detail;
    };
    // Tiles are 1024 px squares, with edge tiles cut to what is left of the page. At 4960 x 7026
    // the columns run 0..4 and the rows 0..6: column 4 is 4960 − 4·1024 = 864 wide and row 6 is
    // 7026 − 6·1024 = 882 high. At 7440 x 10540, column 7 is 272 wide and row 10 is 300 high.
    // Column 5 or row 7 at 4960 is past the page.
    for (const Case& c : std::vector<Case>{
             {pages + "1/tiles/4960/0/0", "", 200, {1024, 1024}, ""},  // the preview, for a guest
             {pages + "1/tiles/4960/4/6", reader, 200, {864, 882}, ""},
             {pages + "1/tiles/7440/7/10", reader, 200, {272, 300}, ""},
             {pages + "2/tiles/4960/0/0", admin, 200, {1024, 1024}, ""},
             {pages + "2/tiles/4960/0/0", reader, 403, {}, buy},
             {pages + "2/tiles/4960/0/0", "", 403, {}, buy},
             {pages + "1/tiles/4960/5/0", "", 404, {}, "Tile not found"},
             {pages + "1/tiles/4960/0/7", "", 404, {}, "Tile not found"},
             {pages + "1/tiles/7440/0/9999", "", 404, {}, "Tile not found"},
             {pages + "4/tiles/4960/0/0", admin, 404, {}, "Page not found"},
             {pages + "1/tiles/3720/0/0", "", 422, {}, bad_width},
             {pages + "1/tiles/0/0/0", "", 422, {}, bad_width},
             {pages + "1/tiles/4960/-1/0", "", 404, {}, "Not Found"},
         }) {
        // Image checks read the raw bytes; errors read the JSON detail.
        Answer answer = call("GET", c.path, nullptr, c.token);
        EXPECT_EQ(answer.status, c.status) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(answer.header("Content-Type"), "image/jpeg") << c.path;
            EXPECT_EQ(answer.header("Cache-Control"), "private, no-cache") << c.path;
            EXPECT_EQ(jpeg_size(answer.raw), c.size) << c.path;
        } else {
            EXPECT_EQ(answer.body["detail"], c.detail) << c.path;
        }
    }

    // Each tile has a validator of its own, apart from the page's.
    const std::string tile = pages + "1/tiles/4960/1/1";
    std::set<std::string> etags;
    // Neighbouring tiles, the other tile width, another page's tile and the page itself at w=3720
    // must all differ: six paths give six tags.
    for (const std::string& path :
         {tile, pages + "1/tiles/4960/1/2", pages + "1/tiles/4960/2/1", pages + "1/tiles/7440/1/1",
          pages + "2/tiles/4960/1/1", pages + "1?w=3720"}) {
        auto answer = client().Get(path, {{"Authorization", "Bearer " + admin}});
        ASSERT_EQ(answer->status, 200) << path;
        etags.insert(answer->get_header_value("ETag"));
    }
    EXPECT_EQ(etags.size(), 6u);

    // A held copy is confirmed without rendering, to the entitled only; a fresh read comes from
    // disk.
    const std::string etag = client().Get(tile)->get_header_value("ETag");
    // The tile was already rendered in the loops above, so from here on nothing should render.
    const int renders = app().pages().renders();
    // A guest holding the tag gets 304 for a page-1 tile, which guests may read.
    auto held = client().Get(tile, {{"If-None-Match", etag}});
    EXPECT_EQ(held->status, 304);
    EXPECT_TRUE(held->body.empty());
    EXPECT_EQ(held->get_header_value("ETag"), etag);
    const std::string outside = pages + "2/tiles/4960/1/1";
    const std::string outside_etag =
        client().Get(outside, {{"Authorization", "Bearer " + admin}})->get_header_value("ETag");
    const httplib::Headers held_by_reader{{"If-None-Match", outside_etag},
                                          {"Authorization", "Bearer " + reader}};
    // The reader holds a valid tag for page 2's tile, yet gets 403: the tag never skips the
    // entitlement check.
    EXPECT_EQ(client().Get(outside, held_by_reader)->status, 403);
    // A fresh read of a rendered tile is served from disk, and the counter shows no render.
    EXPECT_EQ(client().Get(tile)->body.compare(0, 3, "\xFF\xD8\xFF"), 0);
    EXPECT_EQ(app().pages().renders(), renders);
}

TEST_F(UploadingTest, BrokenHostileOrOversizedUploadsAreRefusedAndNothingIsLost) {
    Session admin = sign_in_admin();
    const std::string book = add_book("Target", 0);
    const std::string path = "/api/admin/books/" + book + "/upload-pdf";
    // A good two-page PDF goes in first, so each refusal below can be shown to leave it in place.
    ASSERT_EQ(upload(path, demo_pdf_bytes(2), "good.pdf", admin.access_token).status, 200);

    // Plain text, a PDF skeleton with a catalog but no pages, and an empty file are each refused
    // with 422.
    EXPECT_EQ(upload(path, "just text, not a PDF", "notes.pdf", admin.access_token).status, 422);
    EXPECT_EQ(upload(path, "%PDF-1.7\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF", "broken.pdf", admin.access_token).status, 422);
    EXPECT_EQ(upload(path, "", "empty.pdf", admin.access_token).status, 422);
    // An unknown book id gives 404 even with a good PDF.
    EXPECT_EQ(upload("/api/admin/books/999999/upload-pdf", demo_pdf_bytes(1), "a.pdf", admin.access_token).status, 404);
    // A raw application/pdf body instead of a multipart form is also 422.
    auto raw = client().Post(path, {{"Authorization", "Bearer " + admin.access_token}}, "%PDF-1.4", "application/pdf");
    EXPECT_EQ(raw->status, 422);

    // The earlier good PDF still answers.
    EXPECT_EQ(call("GET", "/api/admin/books/" + book, nullptr, admin.access_token).body["page_count"], 2);
    EXPECT_EQ(client().Get("/api/books/" + book + "/pages/2", {{"Authorization", "Bearer " + admin.access_token}})->status, 200);

    // Covers must be images; an image over 5 MiB is refused while it streams in.
    const std::string cover_path = "/api/admin/books/" + book + "/upload-cover";
    EXPECT_EQ(upload(cover_path, "GIF89a...", "cover.gif", admin.access_token).status, 422);
    // The client's file name is a path that climbs out of its folder; the stored URL must contain
    // no ".." and still be served.
    Answer cover = upload(cover_path, demo_cover_bytes(300), "../../etc/passwd", admin.access_token);
    ASSERT_EQ(cover.status, 200) << cover.raw;
    const std::string url = cover.body["cover_image_url"];
    EXPECT_EQ(url.find(".."), std::string::npos);
    EXPECT_EQ(client().Get(url)->status, 200);

    // A PNG signature followed by 6 MiB of filler, over the 5 MiB limit. The connection may close
    // during the upload, so no response (status 0) is accepted as well as 413.
    const std::string big = std::string("\x89PNG\r\n\x1A\n") + std::string(6 * 1024 * 1024, 'x');
    Answer too_big = upload("/api/auth/me/avatar", big, "big.png", admin.access_token);
    EXPECT_TRUE(too_big.status == 413 || too_big.status == 0) << too_big.status;
    httplib::Headers headers{{"Authorization", "Bearer " + admin.access_token}};
    const std::string boundary = "----quillmereboundary";
    const std::string head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n\r\n\x89PNG\r\n\x1A\n";
    // The same oversize as a stream: the provider writes the multipart head once, then 256 KiB
    // chunks until 8 MiB (32 chunks) have gone, then the closing boundary. Returning the write's
    // result lets the client stop once the connection is gone, which is why a missing response is
    // tolerated below.
    std::size_t sent = 0;
    auto streamed = client().Post(
        "/api/auth/me/avatar", headers,
        [&](std::size_t, httplib::DataSink& sink) {
            // On the first call the head goes out and a chunk is written in the same call.
            if (sent == 0) sink.write(head.data(), head.size());
            const std::string chunk(256 * 1024, 'y');
            if (sent < 8u * 1024 * 1024) {
                sent += chunk.size();
                return sink.write(chunk.data(), chunk.size());
            }
            const std::string tail = "\r\n--" + boundary + "--\r\n";
            sink.write(tail.data(), tail.size());
            sink.done();
            return true;
        },
        "multipart/form-data; boundary=" + boundary);
    if (streamed) {
        EXPECT_EQ(streamed->status, 413);
    }
    // Neither oversized avatar was kept: the admin still has none, and the service still answers.
    EXPECT_EQ(call("GET", "/api/auth/me", nullptr, admin.access_token).body["avatar_url"], nullptr);
    EXPECT_EQ(call("GET", "/api/health").status, 200);
}

TEST_F(UploadingTest, UsersUploadTheirAvatar) {
    Session user = sign_in("09126000003");
    Answer uploaded = upload("/api/auth/me/avatar", demo_cover_bytes(1200), "me.png", user.access_token);
    ASSERT_EQ(uploaded.status, 200) << uploaded.raw;
    const std::string url = uploaded.body["avatar_url"];
    // rfind from position 0 checks that the URL starts with the avatar folder, "u" and the user
    // id, then a dash.
    EXPECT_EQ(url.rfind("/media/avatars/u" + user.user_id + "-", 0), 0u);
    EXPECT_EQ(call("GET", "/api/auth/me", nullptr, user.access_token).body["avatar_url"], url);
    auto image = client().Get(url);
    // The 1200 x 1800 demo image is scaled to fit 512 px: the height becomes 512 and the width 512
    // · 1200 / 1800 = 341.3, stored as 341. The answer is a JPEG whatever the upload was named.
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/jpeg");
    // Stored anew, no larger than 512 px a side.
    EXPECT_EQ(jpeg_size(image->body), std::make_pair(341, 512));
    // Markup carrying a script handler is refused with 422.
    EXPECT_EQ(upload("/api/auth/me/avatar", "<svg onload=alert(1)>", "x.svg", user.access_token).status, 422);
}

// Bit-by-bit CRC-32 as PNG chunks need it: start from all ones; for each byte, xor it in and shift
// eight times, xoring the polynomial whenever the low bit was set; then invert. 0u - (crc & 1u) is
// all ones or zero, so it chooses the xor without a branch.
std::uint32_t crc32_of(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the low `bytes` bytes of value, most significant first: big_endian(300, 2) gives 0x01
// 0x2C.
std::string big_endian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// A PNG chunk: the data length, the type, the data, then the CRC of type and data together.
std::string png_chunk(const std::string& type, const std::string& data) {
    return big_endian(static_cast<std::uint32_t>(data.size()), 4) + type + data + big_endian(crc32_of(type + data), 4);
}

/** A well-formed PNG header declaring 23000 x 23000 pixels, with a few bytes of data. */
std::string png_bomb() {
    // The header claims 23000 x 23000 pixels while the data is only a few bytes, so only a check
    // of the declared size can refuse it, not a check of the file size.
    const std::string header = big_endian(23000, 4) + big_endian(23000, 4) + std::string("\x08\x02\x00\x00\x00", 5);
    const std::string stored_block("\x78\x01\x01\x00\x00\xFF\xFF\x00\x00\x00\x01", 11);
    return std::string("\x89PNG\r\n\x1A\n") + png_chunk("IHDR", header) + png_chunk("IDAT", stored_block) +
           png_chunk("IEND", "");
}

// Text searched for in stored bytes; if it survives, the upload's metadata was kept.
constexpr const char* kGpsMark = "GPSMARK-51.5N";

/** `jpeg` with an EXIF block carrying a GPS directory, whose map datum is kGpsMark. */
std::string with_gps_exif(const std::string& jpeg) {
    // Big-endian TIFF: IFD0 holds only the GPS pointer; the GPS directory holds its version and
    // the datum text.
    const std::string mark = std::string(kGpsMark) + '\0';
    // A big-endian TIFF header, then the directories built field by field; each entry is a tag, a
    // type, a count and a value or offset.
    std::string tiff = std::string("MM\x00\x2A", 4) + big_endian(8, 4);
    tiff += big_endian(1, 2) + big_endian(0x8825, 2) + big_endian(4, 2) + big_endian(1, 4) + big_endian(26, 4) +
            big_endian(0, 4);
    tiff += big_endian(2, 2) + big_endian(0x0000, 2) + big_endian(1, 2) + big_endian(4, 4) +
            std::string("\x02\x03\x00\x00", 4) + big_endian(0x0012, 2) + big_endian(2, 2) +
            big_endian(static_cast<std::uint32_t>(mark.size()), 4) + big_endian(56, 4) + big_endian(0, 4);
    tiff += mark;
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes, hence exif.size() + 2.
    const std::string segment = std::string("\xFF\xE1", 2) + big_endian(static_cast<std::uint32_t>(exif.size() + 2), 2) + exif;
    // The segment goes right after the first two bytes, ahead of the image's other segments.
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

TEST_F(UploadingTest, AvatarsAreDecodedAndWrittenAnewWithoutTheirMetadata) {
    Session user = sign_in("09126000004");
    const std::string with_gps = with_gps_exif(demo_cover_bytes(300));
    // The mark must really be in the upload, or the check that it is gone would prove nothing.
    ASSERT_NE(with_gps.find(kGpsMark), std::string::npos);
    Answer first = upload("/api/auth/me/avatar", with_gps, "holiday.jpg", user.access_token);
    ASSERT_EQ(first.status, 200) << first.raw;
    const std::string url = first.body["avatar_url"];
    // Reads the stored file from the data folder, not through HTTP, so the checks cover what is on
    // disk.
    const auto stored = media_file(temp_root_ / "data" / "media" / "avatars", url.substr(url.rfind('/') + 1));
    ASSERT_TRUE(stored && std::filesystem::exists(*stored));
    std::ifstream file(*stored, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // 300 x 450 fits within 512 px, so the size is kept and only the metadata goes.
    EXPECT_EQ(jpeg_size(bytes), std::make_pair(300, 450));
    EXPECT_EQ(bytes.find(kGpsMark), std::string::npos);
    EXPECT_EQ(bytes.find("Exif"), std::string::npos);
    // The served avatar is the stored file, byte for byte.
    EXPECT_TRUE(client().Get(url)->body == bytes);

    // A decompression bomb is refused from its header; the avatar before it stays.
    Answer bomb = upload("/api/auth/me/avatar", png_bomb(), "bomb.png", user.access_token);
    EXPECT_EQ(bomb.status, 422) << bomb.raw;
    EXPECT_EQ(call("GET", "/api/auth/me", nullptr, user.access_token).body["avatar_url"], url);
    EXPECT_EQ(client().Get(url)->status, 200);
    // The avatar folder holds exactly one file: the refused bomb left nothing behind and the
    // earlier avatar was not removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(stored->parent_path()), {}), 1);
}

TEST_F(UploadingTest, CoversAreStoredInThreeSizesAndABrokenImageKeepsTheOldCover) {
    Session admin = sign_in_admin();
    const std::string book = add_book("Covered", 0);
    const std::string path = "/api/admin/books/" + book + "/upload-cover";
    Answer uploaded = upload(path, demo_cover_bytes(1200), "cover.jpg", admin.access_token);
    ASSERT_EQ(uploaded.status, 200) << uploaded.raw;
    const json record = call("GET", "/api/books/" + book).body;
    struct Size {
        const char* field;
        std::pair<int, int> expected;
    };
    // The full cover as uploaded, a half-size and a sixth-size copy: 1200 x 1800, 600 x 900 and
    // 200 x 300.
    for (const Size& size : {Size{"cover_image_url", {1200, 1800}}, Size{"cover_image_md", {600, 900}}, Size{"cover_image_sm", {200, 300}}}) {
        ASSERT_TRUE(record[size.field].is_string()) << size.field;
        auto image = client().Get(record[size.field].get<std::string>());
        ASSERT_EQ(image->status, 200) << size.field;
        EXPECT_EQ(jpeg_size(image->body), size.expected) << size.field;
    }

    // A file that claims to be a JPEG but does not decode, and a decompression bomb's header.
    const std::string bomb = std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\xFF\xFF\xFF\xFF\x03") + std::string(64, '\0');
    // Three refusals: JPEG start bytes followed by filler, the first 300 bytes of a real cover,
    // and the bomb header. Each must be 422 with a text detail.
    for (const std::string& bad : {std::string("\xFF\xD8\xFF\xE0") + std::string(100, 'x'), demo_cover_bytes(600).substr(0, 300), bomb}) {
        Answer refused = upload(path, bad, "cover.jpg", admin.access_token);
        EXPECT_EQ(refused.status, 422) << refused.raw;
        EXPECT_TRUE(refused.body["detail"].is_string());
    }
    // All three stored fields are unchanged after the refusals, and their files are still served.
    const json after = call("GET", "/api/books/" + book).body;
    for (const char* field : {"cover_image_url", "cover_image_md", "cover_image_sm"}) {
        EXPECT_EQ(after[field], record[field]) << field;
        EXPECT_EQ(client().Get(after[field].get<std::string>())->status, 200) << field;
    }
}

TEST_F(UploadingTest, PackageAnswersCarryTheCoverInThreeSizesOrNoneAtAll) {
    const std::string admin = sign_in_admin().access_token;
    const std::string book = add_book("Inside", 100);
    const std::string covered = add_package("Covered pack", 500, {book});
    const std::string bare = add_package("Bare pack", 500, {book});
    Answer uploaded = upload("/api/admin/packages/" + covered + "/upload-cover", demo_cover_bytes(1200), "cover.jpg", admin);
    ASSERT_EQ(uploaded.status, 200) << uploaded.raw;

    // Every answer holding a package record: the store's list and one package, and the console's.
    auto records_of = [&](const std::string& id) {
        // Returns the record with the wanted id, or a null JSON that the is_object assertions then
        // catch.
        auto in_list = [&](const json& list) {
            for (const json& package : list)
                if (package["id"] == id) return package;
            return json();
        };
        return std::vector<std::pair<std::string, json>>{
            {"store list", in_list(call("GET", "/api/packages").body["packages"])},
            {"store package", call("GET", "/api/packages/" + id).body},
            {"console list", in_list(call("GET", "/api/admin/packages", nullptr, admin).body["packages"])},
            {"console package", call("GET", "/api/admin/packages/" + id, nullptr, admin).body},
        };
    };
    const std::vector<std::string> fields{"cover_image_url", "cover_image_md", "cover_image_sm"};
    // The bare pack has all three fields present and null in every answer; at() throws if a field
    // were missing.
    for (const auto& [where, record] : records_of(bare)) {
        ASSERT_TRUE(record.is_object()) << where;
        for (const std::string& field : fields) EXPECT_TRUE(record.at(field).is_null()) << where << ' ' << field;
    }
    // The covered pack must carry the same three URLs in all four answers; first, the store list's
    // record, is also checked against the upload answer.
    const auto with_cover = records_of(covered);
    const json& first = with_cover.front().second;
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["cover_image_url"], uploaded.body["cover_image_url"]);
    for (const auto& [where, record] : with_cover) {
        ASSERT_TRUE(record.is_object()) << where;
        for (const std::string& field : fields) EXPECT_EQ(record.at(field), first.at(field)) << where << ' ' << field;
    }

    struct Size {
        const char* field;
        std::pair<int, int> expected;
    };
    // Fetches each of the first record's three URLs and checks the sizes expected for a 1200-wide
    // upload.
    auto expect_served = [&](const char* when) {
        for (const Size& size : {Size{"cover_image_url", {1200, 1800}}, Size{"cover_image_md", {600, 900}}, Size{"cover_image_sm", {200, 300}}}) {
            ASSERT_TRUE(first[size.field].is_string()) << when << ' ' << size.field;
            auto image = client().Get(first[size.field].get<std::string>());
            ASSERT_TRUE(image) << when << ' ' << size.field;
            EXPECT_EQ(image->status, 200) << when << ' ' << size.field;
            EXPECT_EQ(jpeg_size(image->body), size.expected) << when << ' ' << size.field;
        }
    };
    expect_served("after the upload");

    // A package cover kept from before the smaller copies existed gets them when the service starts.
    const std::filesystem::path covers = temp_root_ / "data" / "media" / "covers";
    // Deletes the two smaller copies from disk, leaving only the full cover, and checks that their
    // URLs now answer 404.
    for (const char* field : {"cover_image_md", "cover_image_sm"}) {
        const std::string url = first[field];
        ASSERT_TRUE(std::filesystem::remove(covers / url.substr(url.rfind('/') + 1))) << field;
        EXPECT_EQ(client().Get(url)->status, 404) << field;
    }
    // complete_cover_sizes must rebuild the missing copies under the same URLs, which
    // expect_served reads from first.
    complete_cover_sizes(app());
    expect_served("after completing the sizes");
}

}  // namespace
}  // namespace quillmere::service::testing
