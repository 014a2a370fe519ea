// Reads the words and outline of uploaded PDFs in the background, one book at
// a time, in the render workers and under their limits, so a book becomes
// searchable shortly after its upload and no request waits for it. Books whose
// text was left unread (a stop, an older data folder) are read after a start.
//
//   indexer.start();
//   indexer.enqueue(book_id);   // after the book's PDF changed
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "storage/database.hpp"

namespace quillmere::service {

class TextIndexer {
public:
    /** PDFs are read from `books_folder`; nothing runs before start(). */
    TextIndexer(Database& db, std::filesystem::path books_folder);
    /** Starts the background thread (once the workers' confinement is set). */
    void start();
    /** Stops after the job running now; an unfinished book stays pending for the next start. */
    ~TextIndexer();
    TextIndexer(const TextIndexer&) = delete;
    TextIndexer& operator=(const TextIndexer&) = delete;

    /** Reads the book's text soon, unless it is already waiting. */
    void enqueue(std::int64_t book_id);

private:
    void run();
    void read_book(std::int64_t book_id);
    bool stopping();

    Database& db_;
    std::filesystem::path books_folder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::int64_t> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quillmere::service
