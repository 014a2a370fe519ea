// Everything a request handler may reach: settings, the database, the data folder,
// the signing secret, the clock (which tests may move forward) and the background
// reader of books' text.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "config.hpp"
#include "domain/sign_in_throttle.hpp"
#include "domain/text_indexer.hpp"
#include "render/page_cache.hpp"
#include "storage/database.hpp"
#include "util/secret_memory.hpp"

namespace quillmere::service {

class App {
public:
    /** Creates the data folder layout, the signing secret and the database. */
    explicit App(Config config);

    const Config& config() const { return config_; }
    Database& db() { return db_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }
    std::string_view secret() const { return secret_.view(); }

    std::int64_t now() const { return static_cast<std::int64_t>(std::time(nullptr)) + clock_offset_.load(); }
    /** Moves the service's clock (tests only). */
    void advance_clock(std::int64_t seconds) { clock_offset_ += seconds; }

    /** Rendered page images, kept under the data folder. */
    render::PageCache& pages() { return pages_; }

    /** Failed password sign-ins and the password hashes running now. */
    SignInThrottle& sign_in_throttle() { return sign_in_throttle_; }

    /** Reads uploaded PDFs' text and outlines in the background. */
    TextIndexer& text_indexer() { return text_indexer_; }

    bool is_admin_phone(const std::string& normalised_phone) const { return admin_phones_.count(normalised_phone) > 0; }

    /** Appends "identifier code" to the outbox file, if one is configured. */
    void deliver_code(const std::string& identifier_as_typed, const std::string& code);

private:
    Config config_;
    std::filesystem::path data_dir_;
    SecretMemory secret_;
    Database db_;
    render::PageCache pages_;
    std::set<std::string> admin_phones_;
    std::atomic<std::int64_t> clock_offset_{0};
    std::mutex outbox_mutex_;
    SignInThrottle sign_in_throttle_;
    // Last: its thread uses the database, so it stops before anything else goes.
    TextIndexer text_indexer_;
};

}  // namespace quillmere::service
