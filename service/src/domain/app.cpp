/*
 * Builds the service's shared state. The constructor creates the data folder layout, loads or
 * creates a 32-byte secret, opens the database and page cache, limits page renderers to the books
 * and tmp folders, and starts the text indexer. deliver_code appends sign-in codes to an optional
 * outbox file, one writer at a time.
 */
#include "domain/app.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "domain/identity.hpp"
#include "render/pages.hpp"
#include "util/crypto.hpp"

namespace quillmere::service {

namespace fs = std::filesystem;

namespace {

// Creates the data folder and its fixed subfolders; existing ones are left as they are.
fs::path prepare(const std::string& dir) {
    fs::create_directories(dir);
    for (const char* sub : {"books", "media/covers", "media/avatars", "pages", "cdn", "tmp"}) fs::create_directories(fs::path(dir) / sub);
    return fs::path(dir);
}

}  // namespace

App::App(Config config)
    : config_(std::move(config)),
      data_dir_(prepare(config_.data_dir)),
      secret_(SecretMemory::load_or_create(data_dir_ / "secret.key", 32)),
      db_((data_dir_ / "quillmere.sqlite3").string()),
      pages_(data_dir_ / "pages"),
      text_indexer_(db_, data_dir_ / "books") {
    // Page renderers read PDFs from these folders and nothing of the service's own.
    render::confine_workers(std::vector<fs::path>{data_dir_ / "books", data_dir_ / "tmp"});
    // Started only after the database and folders exist.
    text_indexer_.start();
    // Phones that do not normalise are skipped, so they never match is_admin_phone.
    for (const auto& phone : config_.admin_phones)
        if (auto normalised = normalise_phone(phone)) admin_phones_.insert(*normalised);
}

void App::deliver_code(const std::string& identifier_as_typed, const std::string& code) {
    // An empty outbox path turns delivery off.
    if (config_.otp_outbox.empty()) return;
    std::lock_guard lock(outbox_mutex_);
    // The codes sign people in: the file is the owner's alone, also when it existed before.
    const int fd = ::open(config_.otp_outbox.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // If the file cannot be opened, the code is not recorded and no error is raised.
    if (fd < 0) return;
    ::fchmod(fd, 0600);
    // One line per code: the identifier as typed, a space, the code.
    const std::string line = identifier_as_typed + ' ' + code + '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

}  // namespace quillmere::service
