/*
 * Fills an empty catalogue with demonstration content through the same admin calls used elsewhere.
 * Four categories and four tags come first, then eight books that point at them by position, then
 * two packages that point at the books by their position in creation order. Each create call
 * answers JSON with the new id as text, which is parsed back into a number for the next step. A
 * PDF or cover is stored only when its render yields bytes, so a failed render leaves that item
 * without the file while seeding goes on.
 */
#include "domain/seed.hpp"

#include "domain/admin_books.hpp"
#include "domain/admin_packages.hpp"
#include "domain/book_media.hpp"
#include "domain/taxonomy.hpp"
#include "render/demo.hpp"

namespace quillmere::service {

namespace {

// One row of the demo table. `category` and each entry of `tags` are positions in the `groups` and
// `tags` vectors built in seed_demo, not database ids, so each must be below four.
struct DemoBook {
    const char* title;
    std::int64_t price;
    int pages;
    int preview;
    const char* sale_mode;
    bool published;
    bool featured;
    int category;  // index into the groups
    // Passed unchanged to both the demo PDF and the cover renderer.
    std::uint32_t colour;
    // Maps a credit role to its names and is copied as is into BookChanges.
    std::map<std::string, std::vector<std::string>> credits;
    std::vector<int> tags;
    const char* description;
};

}  // namespace

bool seed_demo(App& app) {
    // Any book row, even an unpublished one, makes the catalogue count as non-empty. Existing
    // categories, tags or packages alone do not stop the seeding.
    const bool empty = app.db().read([](SQLite::Database& c) { return !scalar(c, "SELECT 1 FROM books LIMIT 1"); });
    if (!empty) return false;

    std::vector<std::int64_t> groups, tags;
    // Sort orders follow list position, 0 to 3, and start again at 0 for the tags.
    int order = 0;
    for (const char* name : {"Restorative Dentistry", "Oral Surgery", "Orthodontics", "Medical Sciences"})
        groups.push_back(std::stoll(create_taxonomy(app, Taxonomy::categories, name, order++)["id"].get<std::string>()));
    order = 0;
    for (const char* name : {"Clinical", "Exam prep", "Atlas", "Reference"})
        tags.push_back(std::stoll(create_taxonomy(app, Taxonomy::tags, name, order++)["id"].get<std::string>()));

    // The packages below refer to these books by position. Index 6 is the package-only book, so it
    // reaches buyers only through the first package, and index 7 stays unpublished.
    const std::vector<DemoBook> books{
        {"Dental Anatomy Atlas", 2'500'000, 24, 5, "individual", true, true, 0, 0x2a6f97,
         {{"authors", {"Dr. Leila Ahmadi", "Dr. Omid Rahimi"}}, {"editor", {"Dr. Sara Karimi"}}}, {0, 2},
         "<p>A visual guide to <strong>tooth morphology</strong> for students and clinicians.</p>"},
        {"Endodontics in Practice", 3'800'000, 32, 4, "individual", true, true, 0, 0x8e3b46,
         {{"authors", {"Dr. Omid Rahimi"}}, {"translators", {"Dr. Sara Karimi"}}}, {0},
         "Root canal treatment step by step.\nCase studies in every chapter."},
        {"Oral Surgery Handbook", 4'200'000, 40, 3, "individual", true, false, 1, 0x3d5a40,
         {{"authors", {"Dr. Reza Moradi"}}, {"under_supervision", {"Prof. Nader Tehrani"}}}, {0, 3},
         "<p>Extractions, implants and the management of complications.</p>"},
        {"Orthodontic Biomechanics", 3'000'000, 28, 0, "individual", true, false, 2, 0x6b4c9a,
         {{"authors", {"Dr. Maryam Hosseini"}}, {"scientific_editor", {"Prof. Nader Tehrani"}}}, {3},
         "Forces, moments and appliance design."},
        {"Free Guide to Oral Hygiene", 0, 12, 12, "individual", true, true, 3, 0x2f8f83,
         {{"compilers", {"Dr. Leila Ahmadi"}}}, {1},
         "A short free guide for patients and students."},
        {"Board Exam Review: Dentistry", 5'500'000, 36, 2, "individual", true, false, 3, 0xb5651d,
         {{"authors", {"Dr. Sara Karimi", "Dr. Reza Moradi"}}, {"collaboration", {"Dr. Maryam Hosseini"}}}, {1, 3},
         "<p>Practice questions with <em>explained answers</em>.</p>"},
        {"Clinical Case Companion", 1'500'000, 16, 2, "package_only", true, false, 0, 0x4a6fa5,
         {{"authors", {"Dr. Omid Rahimi"}}, {"by_effort", {"Dr. Leila Ahmadi"}}}, {0},
         "Sold only with the Restorative Essentials package."},
        {"Periodontics (Draft)", 2'000'000, 20, 0, "individual", false, false, 0, 0x7a7a7a,
         {{"authors", {"Dr. Maryam Hosseini"}}}, {2},
         "Unpublished draft: visible to administrators only."},
    };
    std::vector<std::int64_t> ids;
    for (const DemoBook& demo : books) {
        BookChanges book;
        book.title = demo.title;
        book.price = demo.price;
        book.preview_pages = demo.preview;
        book.language = "English";
        book.format = "PDF";
        book.edition = "1st";
        book.publication_date = "2025";
        book.category_id = groups[static_cast<std::size_t>(demo.category)];
        // Engages the optional list even for a book with no tags, so an explicit empty list is
        // passed rather than none.
        book.tag_ids.emplace();
        for (int tag : demo.tags) book.tag_ids->push_back(tags[static_cast<std::size_t>(tag)]);
        book.credits = demo.credits;
        book.description = demo.description;
        book.published = demo.published;
        book.featured = demo.featured;
        book.sale_mode = demo.sale_mode;
        // create_book answers the id as text; stoll turns it back into the number that the file
        // stores and the packages need.
        const std::int64_t book_id = std::stoll(create_book(app, book)["id"].get<std::string>());
        ids.push_back(book_id);
        if (auto pdf = render::demo_pdf(demo.title, demo.pages, demo.colour)) store_book_pdf_bytes(app, book_id, pdf.value());
        if (auto cover = render::demo_cover_jpeg(demo.title, demo.colour)) store_cover_bytes(app, CoverOwner::book, book_id, cover.value());
    }
    // Fills the fields every demo package shares; all of them are published.
    auto package = [&](const char* title, std::int64_t price, bool featured, int category, std::vector<std::int64_t> book_ids,
                       const char* description) {
        PackageChanges changes;
        changes.title = title;
        changes.price = price;
        changes.published = true;
        changes.featured = featured;
        changes.category_id = groups[static_cast<std::size_t>(category)];
        changes.book_ids = std::move(book_ids);
        changes.description = description;
        return changes;
    };
    // For example, the first package bundles ids[0], ids[1] and ids[6]: the atlas, the endodontics
    // book and the package-only companion.
    const std::vector<std::pair<PackageChanges, std::uint32_t>> packages{
        {package("Restorative Essentials", 6'000'000, true, 0, {ids[0], ids[1], ids[6]},
                 "Anatomy, endodontics and the clinical case companion at one price."),
         0x1f4e79},
        {package("Exam Success Bundle", 7'500'000, false, 3, {ids[5], ids[3]}, "Board review with orthodontic biomechanics."),
         0x9c4a1a},
    };
    for (const auto& [changes, colour] : packages) {
        // The JSON id converts to std::string here and is parsed again only when a cover was
        // rendered.
        const std::string id = create_package(app, changes)["id"];
        if (auto cover = render::demo_cover_jpeg(*changes.title, colour))
            store_cover_bytes(app, CoverOwner::package, std::stoll(id), cover.value());
    }
    // True tells the caller that content was added.
    return true;
}

}  // namespace quillmere::service
