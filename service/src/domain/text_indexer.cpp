#include "domain/text_indexer.hpp"

#include <algorithm>
#include <iostream>
#include <optional>

#include "domain/book_text.hpp"
#include "render/text.hpp"

namespace quillmere::service {

namespace {

// Pages per worker job: small enough that a stop waits little, large enough
// that a long book does not cost a job per page.
constexpr int kPagesPerJob = 16;

// Reading text costs milliseconds a page; these limits leave room for heavy
// pages and still stop a page that never ends within seconds.
render::Limits text_limits(int pages) {
    render::Limits limits;
    limits.wall_time = std::chrono::milliseconds(5'000 + 2'000 * pages);
    limits.cpu_seconds = 2 + pages;
    limits.memory_bytes = std::size_t{1} << 30;
    limits.max_output_bytes = std::size_t{64} << 20;
    return limits;
}

}  // namespace

TextIndexer::TextIndexer(Database& db, std::filesystem::path books_folder)
    : db_(db), books_folder_(std::move(books_folder)) {}

void TextIndexer::start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

TextIndexer::~TextIndexer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TextIndexer::enqueue(std::int64_t book_id) {
    {
        std::lock_guard lock(mutex_);
        if (std::find(queue_.begin(), queue_.end(), book_id) != queue_.end()) return;
        queue_.push_back(book_id);
    }
    wake_.notify_one();
}

bool TextIndexer::stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void TextIndexer::run() {
    try {
        for (std::int64_t id : db_.read([](SQLite::Database& c) { return books_awaiting_text(c); })) enqueue(id);
    } catch (const std::exception& error) {
        std::cerr << "quillmere-service: cannot list books awaiting their text: " << error.what() << '\n';
    }
    for (;;) {
        std::int64_t book_id = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            book_id = queue_.front();
            queue_.pop_front();
        }
        try {
            read_book(book_id);
        } catch (const std::exception& error) {
            // The database refused (busy past its timeout, disk full): the book stays pending until the next start.
            std::cerr << "quillmere-service: the text of book " << book_id << " was not stored: " << error.what() << '\n';
        }
    }
}

void TextIndexer::read_book(std::int64_t book_id) {
    struct Target {
        std::string pdf_name;
        int page_count;
    };
    const std::optional<Target> target = db_.write([&](SQLite::Database& c) -> std::optional<Target> {
        auto row = query(c, "SELECT pdf_path, page_count FROM books WHERE id = ?", book_id);
        if (!row.executeStep() || row.getColumn(0).isNull()) return std::nullopt;
        Target found{row.getColumn(0).getString(), row.getColumn(1).getInt()};
        const TextStatus status = text_status(c, book_id, found.pdf_name);
        if (status != TextStatus::pending && status != TextStatus::failed) return std::nullopt;
        // Whatever an earlier, interrupted read stored goes first.
        restart_book_text(c, book_id, found.pdf_name);
        return found;
    });
    if (!target) return;
    const std::filesystem::path pdf = books_folder_ / target->pdf_name;
    auto fail = [&](const render::Error& error) {
        std::cerr << "quillmere-service: the text of book " << book_id << " cannot be read: " << render::to_string(error.kind)
                  << '\n';
        db_.write([&](SQLite::Database& c) { fail_book_text(c, book_id, target->pdf_name); });
    };

    const render::Result<std::vector<render::OutlineEntry>> outline = render::extract_outline(pdf, text_limits(1));
    if (!outline) return fail(outline.error());
    for (int first = 1; first <= target->page_count; first += kPagesPerJob) {
        if (stopping()) return;
        const int last = std::min(target->page_count, first + kPagesPerJob - 1);
        const render::Result<std::vector<render::PageText>> pages =
            render::extract_page_text(pdf, first, last, text_limits(last - first + 1));
        if (!pages) return fail(pages.error());
        // A new upload since: it restarted the book's text and queued it again.
        if (!db_.write([&](SQLite::Database& c) { return store_page_text(c, book_id, target->pdf_name, pages.value()); })) return;
    }
    db_.write([&](SQLite::Database& c) { finish_book_text(c, book_id, target->pdf_name, outline.value()); });
}

}  // namespace quillmere::service
