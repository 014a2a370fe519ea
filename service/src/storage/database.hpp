// SQLite access for the whole service: a small pool of connections to one file
// in WAL mode, migrations applied when it opens, and immediate write transactions.
//
//   db.write([&](SQLite::Database& c) { exec(c, "UPDATE users SET ...", id); });
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "util/errors.hpp"

namespace quillmere::service {

class Database {
public:
    /** Opens (creating if needed) the database and applies pending migrations. */
    explicit Database(const std::string& path, std::size_t pool_size = 8);
    ~Database();

    class Lease {
    public:
        Lease(Database& owner, std::unique_ptr<SQLite::Database> connection);
        Lease(Lease&&) = default;
        ~Lease();
        SQLite::Database& operator*() { return *connection_; }

    private:
        Database* owner_;
        std::unique_ptr<SQLite::Database> connection_;
    };

    /** Borrows a connection until the lease ends. */
    Lease acquire();

    /**
     * Runs `work` on a borrowed connection without a transaction (reads).
     * A constraint violation leaves as `conflict` (see `write`).
     */
    template <class Work>
    auto read(Work&& work) {
        return constraints_as_conflicts([&] {
            Lease lease = acquire();
            return work(*lease);
        });
    }

    /**
     * Runs `work` in one BEGIN IMMEDIATE transaction; an exception rolls it back.
     * A constraint the domain's checks did not foresee is the caller's conflict, not
     * our fault: it leaves as `conflict` ("This conflicts with existing data").
     */
    template <class Work>
    auto write(Work&& work) {
        return constraints_as_conflicts([&] {
            Lease lease = acquire();
            SQLite::Transaction transaction(*lease, SQLite::TransactionBehavior::IMMEDIATE);
            if constexpr (std::is_void_v<decltype(work(*lease))>) {
                work(*lease);
                transaction.commit();
            } else {
                auto result = work(*lease);
                transaction.commit();
                return result;
            }
        });
    }

    /** "ok" when PRAGMA integrity_check finds nothing wrong. */
    std::string integrity_check();

private:
    // The transaction is rolled back and the connection returned before the error leaves.
    template <class Work>
    static auto constraints_as_conflicts(Work&& work) {
        try {
            return work();
        } catch (const SQLite::Exception& error) {
            if (is_constraint_violation(error)) throw constraint_conflict();
            throw;
        }
    }
    static bool is_constraint_violation(const SQLite::Exception& error);
    static ApiError constraint_conflict();

    std::unique_ptr<SQLite::Database> open_connection();
    void release(std::unique_ptr<SQLite::Database> connection);
    void migrate(SQLite::Database& connection);

    std::string path_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<SQLite::Database>> idle_;
};

// Parameter binding for the named queries of the domain modules.
inline void bind_one(SQLite::Statement& s, int i, std::int64_t v) { s.bind(i, v); }
inline void bind_one(SQLite::Statement& s, int i, long long v) { s.bind(i, static_cast<std::int64_t>(v)); }
inline void bind_one(SQLite::Statement& s, int i, int v) { s.bind(i, v); }
inline void bind_one(SQLite::Statement& s, int i, bool v) { s.bind(i, v ? 1 : 0); }
inline void bind_one(SQLite::Statement& s, int i, double v) { s.bind(i, v); }
inline void bind_one(SQLite::Statement& s, int i, const std::string& v) { s.bind(i, v); }
inline void bind_one(SQLite::Statement& s, int i, const char* v) { s.bind(i, std::string(v)); }
inline void bind_one(SQLite::Statement& s, int i, std::nullptr_t) { s.bind(i); }
template <class T>
void bind_one(SQLite::Statement& s, int i, const std::optional<T>& v) {
    if (v) bind_one(s, i, *v);
    else s.bind(i);
}

/**
 * A prepared statement with its parameters bound in order to ?1, ?2, ...
 * Values past the highest number the SQL uses are ignored, so one argument list
 * can serve SQL whose optional clauses come and go.
 */
template <class... Args>
SQLite::Statement query(SQLite::Database& connection, const std::string& sql, const Args&... args) {
    SQLite::Statement statement(connection, sql);
    const int used = statement.getBindParameterCount();
    int index = 1;
    ((index <= used ? bind_one(statement, index, args) : void(), ++index), ...);
    return statement;
}

/** Runs a statement that returns no rows; answers the number of changed rows. */
template <class... Args>
int exec(SQLite::Database& connection, const std::string& sql, const Args&... args) {
    auto statement = query(connection, sql, args...);
    return statement.exec();
}

/** The first column of the first row as an integer, if there is a row. */
template <class... Args>
std::optional<std::int64_t> scalar(SQLite::Database& connection, const std::string& sql, const Args&... args) {
    auto statement = query(connection, sql, args...);
    if (!statement.executeStep() || statement.getColumn(0).isNull()) return std::nullopt;
    return statement.getColumn(0).getInt64();
}

/** Column helpers that map SQL NULL to nullopt. */
std::optional<std::string> optional_text(const SQLite::Column& column);
std::optional<std::int64_t> optional_integer(const SQLite::Column& column);

}  // namespace quillmere::service
