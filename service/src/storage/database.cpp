/*
 * Keeps a fixed set of SQLite connections to one file and hands them out one at a time. The
 * constructor uses the first connection to switch the file to WAL and apply migrations, and only
 * then opens the rest, so each of them sees the migrated schema. acquire blocks until a connection
 * is idle and wraps it in a Lease, whose destructor returns it through release.
 */
#include "storage/database.hpp"

#include <sqlite3.h>

#include "storage/migrations.hpp"

namespace quillmere::service {

Database::Database(const std::string& path, std::size_t pool_size) : path_(path) {
    auto first = open_connection();
    first->exec("PRAGMA journal_mode=WAL");
    migrate(*first);
    idle_.push_back(std::move(first));
    // The loop starts at 1 because the first connection already exists, so a pool_size of 0 still
    // yields one.
    for (std::size_t i = 1; i < pool_size; ++i) idle_.push_back(open_connection());
}

Database::~Database() = default;

std::unique_ptr<SQLite::Database> Database::open_connection() {
    auto connection =
        std::make_unique<SQLite::Database>(path_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX);
    connection->setBusyTimeout(15000);
    // Money and accounts must survive a power cut: every commit reaches the disk.
    connection->exec("PRAGMA synchronous=FULL");
    // Foreign-key enforcement is a per-connection setting, so each connection turns it on when
    // opened.
    connection->exec("PRAGMA foreign_keys=ON");
    return connection;
}

void Database::migrate(SQLite::Database& connection) {
    const auto& list = migrations();
    // BEGIN IMMEDIATE takes the write lock before user_version is read, so two processes cannot
    // both apply one migration. user_version counts the applied migrations: at 2 with five listed,
    // list[2] to list[4] run and it becomes 5.
    SQLite::Transaction transaction(connection, SQLite::TransactionBehavior::IMMEDIATE);
    const int applied = connection.execAndGet("PRAGMA user_version").getInt();
    for (std::size_t i = static_cast<std::size_t>(applied); i < list.size(); ++i) connection.exec(list[i].sql);
    connection.exec("PRAGMA user_version=" + std::to_string(list.size()));
    transaction.commit();
}

Database::Lease::Lease(Database& owner, std::unique_ptr<SQLite::Database> connection)
    : owner_(&owner), connection_(std::move(connection)) {}

Database::Lease::~Lease() {
    // A moved-from lease holds no connection and returns nothing.
    if (connection_) owner_->release(std::move(connection_));
}

Database::Lease Database::acquire() {
    std::unique_lock lock(mutex_);
    // The predicate makes a spurious wakeup, or a notify taken by another waiter, go back to
    // waiting.
    available_.wait(lock, [this] { return !idle_.empty(); });
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
}

void Database::release(std::unique_ptr<SQLite::Database> connection) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }
    // The notify comes after the lock is dropped, so the woken thread does not block on the mutex
    // at once.
    available_.notify_one();
}

bool Database::is_constraint_violation(const SQLite::Exception& error) {
    return error.getErrorCode() == SQLITE_CONSTRAINT;
}

ApiError Database::constraint_conflict() { return conflict("This conflicts with existing data"); }

std::string Database::integrity_check() {
    return read([](SQLite::Database& c) { return c.execAndGet("PRAGMA integrity_check").getString(); });
}

std::optional<std::string> optional_text(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return column.getString();
}

std::optional<std::int64_t> optional_integer(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return column.getInt64();
}

}  // namespace quillmere::service
