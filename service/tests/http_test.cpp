// The HTTP layer: CORS for the app origin, the update-required answer, body limits,
// release manifests and files outside the API.
#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

class HttpTest : public ServiceTest {
protected:
    void configure(Config& config) override { config.min_client_versions = {{"windows", "0.3.0"}, {"linux", "0.3.0"}}; }
};

TEST_F(HttpTest, PreflightAndAnswersCarryCorsHeadersForTheAppOriginOnly) {
    httplib::Headers preflight{{"Origin", "quillmere://localhost"},
                               {"Access-Control-Request-Method", "POST"},
                               {"Access-Control-Request-Headers", "authorization,content-type,x-quillmere-client-platform"}};
    auto options = client().Options("/api/auth/otp/request", preflight);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->status, 204);
    EXPECT_EQ(options->get_header_value("Access-Control-Allow-Origin"), "quillmere://localhost");
    // The preflight names three headers in lower case, but the allowed list is checked for four,
    // including the version header the request never asked for, and find is case-sensitive, so
    // each must appear with exactly this capitalisation.
    const std::string allowed = options->get_header_value("Access-Control-Allow-Headers");
    for (const char* header : {"Authorization", "Content-Type", "X-Quillmere-Client-Platform", "X-Quillmere-Client-Version"})
        EXPECT_NE(allowed.find(header), std::string::npos) << header;

    // A plain answer to the app origin must carry the origin back, not only the preflight.
    auto answer = client().Get("/api/books", {{"Origin", "quillmere://localhost"}});
    EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "quillmere://localhost");
    // An error answer also carries the origin header; without it a browser would hide the 401 body
    // from the app.
    auto error = client().Get("/api/auth/me", {{"Origin", "quillmere://localhost"}});
    EXPECT_EQ(error->status, 401);
    EXPECT_EQ(error->get_header_value("Access-Control-Allow-Origin"), "quillmere://localhost");
    // Any other origin gets no Access-Control-Allow-Origin at all; the test checks only that the
    // header is missing, not the status.
    auto foreign = client().Get("/api/books", {{"Origin", "https://evil.example"}});
    EXPECT_FALSE(foreign->has_header("Access-Control-Allow-Origin"));
}

TEST_F(HttpTest, OlderClientsGetTheUpdateRequiredAnswer) {
    struct Case {
        std::string platform, version;
        int status;
    };
    // Each case is platform, version and expected status. Windows 0.2.9 and linux 0.2.0 fall below
    // the 0.3.0 floor and get 403; 0.3.0 equals it and passes; macos and web have no floor, so
    // even 0.0.1 passes; an empty windows version is not refused.
    for (const Case& c : std::vector<Case>{{"windows", "0.2.9", 403}, {"windows", "0.3.0", 200}, {"windows", "1.0.0", 200},
                                           {"linux", "0.2.0", 403}, {"linux", "0.3.1", 200}, {"macos", "0.0.1", 200},
                                           {"web", "0.0.1", 200}, {"windows", "", 200}}) {
        auto answer = client().Get("/api/books", {{"X-Quillmere-Client-Platform", c.platform}, {"X-Quillmere-Client-Version", c.version}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status) << c.platform << ' ' << c.version;
        if (c.status == 403) {
            // A refusal is JSON whose detail echoes the platform and version sent, with the floor
            // that applied and an English message.
            const json detail = json::parse(answer->body)["detail"];
            EXPECT_EQ(detail["code"], "app_update_required");
            EXPECT_EQ(detail["platform"], c.platform);
            EXPECT_EQ(detail["client_version"], c.version);
            EXPECT_EQ(detail["min_version"], "0.3.0");
            EXPECT_TRUE(detail["message_en"].is_string());
        }
    }
    // The manifests stay reachable so that the old client can find its update.
    auto manifest = client().Get("/api/app/desktop-release", {{"X-Quillmere-Client-Platform", "windows"}, {"X-Quillmere-Client-Version", "0.1.0"}});
    EXPECT_EQ(manifest->status, 200);
}

TEST_F(HttpTest, ManifestsDownloadsAndMediaAreServedWithoutPathTricks) {
    // The API and /cdn manifest paths must both answer 200 with the build's QUILLMERE_VERSION and
    // an English changelog array.
    for (const char* path : {"/api/app/desktop-release", "/api/app/android-release", "/cdn/desktop-release.json", "/cdn/android-release.json"}) {
        auto answer = client().Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 200) << path;
        const json manifest = json::parse(answer->body);
        EXPECT_EQ(manifest["version"], QUILLMERE_VERSION) << path;
        EXPECT_TRUE(manifest["changelog"]["en"].is_array()) << path;
    }
    // Download URLs are relative /cdn paths, and each one must then be served with 200.
    EXPECT_EQ(json::parse(client().Get("/api/app/android-release")->body)["apkUrl"], "/cdn/quillmere-android.apk");
    const json desktop = json::parse(client().Get("/api/app/desktop-release")->body);
    EXPECT_EQ(desktop["windowsUrl"], "/cdn/quillmere-windows-x64.exe");
    EXPECT_EQ(desktop["macosUrl"], "/cdn/quillmere-macos.dmg");
    EXPECT_EQ(desktop["linuxUrl"], "/cdn/quillmere-linux-amd64.deb");
    for (const char* path : {"/cdn/quillmere-android.apk", "/cdn/quillmere-windows-x64.exe", "/cdn/quillmere-macos.dmg",
                             "/cdn/quillmere-linux-amd64.deb"})
        EXPECT_EQ(client().Get(path)->status, 200) << path;
    // Encoded slashes, a dotfile, an unknown avatar and a media folder other than covers and
    // avatars must all fail. Each body is also searched for the app secret, so no failure answer
    // may contain it.
    for (const char* path : {"/cdn/..%2fsecret.key", "/cdn/.hidden", "/media/covers/..%2f..%2fsecret.key", "/media/avatars/missing.png",
                             "/media/other/x.png"}) {
        auto answer = client().Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_NE(answer->status, 200) << path;
        EXPECT_EQ(answer->body.find(app().secret()), std::string::npos) << path;
    }
}

// A 2 MiB body gets 413 if any response arrives. The client may get none, for instance when the
// connection closes early, so the status is checked only when a response exists.
TEST_F(HttpTest, OversizedOrMalformedBodiesGetA4xxAndTheServiceCarriesOn) {
    const std::string huge(2 * 1024 * 1024, ' ');
    auto big = client().Post("/api/auth/otp/request", huge, "application/json");
    if (big) {
        EXPECT_EQ(big->status, 413);
    }
    // Five bodies that fail in different ways: unparsable JSON, a JSON null, a bare string, an
    // object whose phone is an object instead of text, and two raw bytes that are not text. Each
    // must get 422 with a string detail.
    for (const char* body : {"[", "null", "\"text\"", "{\"channel\": \"phone\", \"phone\": {\"$gt\": \"\"}}", "\xff\xfe"}) {
        auto answer = client().Post("/api/auth/otp/request", body, "application/json");
        ASSERT_TRUE(answer) << body;
        EXPECT_EQ(answer->status, 422) << body;
        EXPECT_TRUE(json::parse(answer->body)["detail"].is_string()) << body;
    }
    // After all the bad bodies, the health route still answers, so none of them stopped the
    // service.
    EXPECT_EQ(call("GET", "/api/health").status, 200);
}

// Turns on the demo seed, so the catalogue checked below is there before any request.
class SeededTest : public ServiceTest {
protected:
    void configure(Config& config) override { config.seed_demo = true; }
};

TEST_F(SeededTest, TheDemoCatalogueHasBooksOfEveryKindWithPagesAndCovers) {
    Answer store = call("GET", "/api/books?limit=100");
    ASSERT_EQ(store.status, 200);
    EXPECT_EQ(store.body["total"], 7) << "one of the eight is unpublished";
    // Each flag needs only one matching book; together they require a free book, a package-only
    // book and a book with preview pages among the published seven.
    bool free = false, package_only = false, previewable = false;
    for (const json& book : store.body["books"]) {
        EXPECT_GT(book["page_count"].get<int>(), 1) << book["title"];
        EXPECT_TRUE(book["cover_image_url"].is_string()) << book["title"];
        free = free || book["price"] == 0;
        package_only = package_only || book["sale_mode"] == "package_only";
        previewable = previewable || book["preview_pages"].get<int>() > 0;
    }
    EXPECT_TRUE(free && package_only && previewable);
    EXPECT_EQ(call("GET", "/api/packages").body["packages"].size(), 2u);
    // The first book's cover URL must be served, and its page 1 must be readable without any
    // token.
    EXPECT_EQ(client().Get(store.body["books"][0]["cover_image_url"].get<std::string>())->status, 200);
    const std::string first = store.body["books"][0]["id"];
    EXPECT_EQ(client().Get("/api/books/" + first + "/pages/1")->status, 200);
    Answer person = call("GET", "/api/people/1");
    EXPECT_EQ(person.status, 200);
}

}  // namespace
}  // namespace quillmere::service::testing
