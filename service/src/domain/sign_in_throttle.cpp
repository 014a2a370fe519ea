/*
 * Keeps recent failure times for each sign-in identifier and each client address under one mutex,
 * and turns them into a wait. A caller runs check before trying a password, record_failure after a
 * wrong one, and clear after a success. check only reads, so a failure counts only once it is
 * reported. Hash places are counted separately by an atomic counter, and HashPlace's destructor
 * gives the place back.
 */
#include "domain/sign_in_throttle.hpp"

#include <algorithm>

#include "util/errors.hpp"

namespace quillmere::service {

namespace {

// Beyond this many keys, those without recent failures are dropped, so that a spray of
// made-up identifiers cannot grow the tables without bound.
constexpr std::size_t kSweepAbove = 10'000;

// Rounds any wait up to at least one second for Retry-After.
ApiError wait(std::int64_t seconds) {
    return ApiError(429, "Too many sign-in attempts. Please try again later.",
                    {{"Retry-After", std::to_string(std::max<std::int64_t>(seconds, 1))}});
}

}  // namespace

void SignInThrottle::forget_old(Failures& failures, std::int64_t now) {
    while (!failures.empty() && failures.front() <= now - kWindowSeconds) failures.pop_front();
}

std::int64_t SignInThrottle::wait_for(Failures& failures, int allowed, std::int64_t now) {
    forget_old(failures, now);
    if (static_cast<int>(failures.size()) < allowed) return 0;
    // The next try is allowed once enough failures have left the window.
    return failures[failures.size() - static_cast<std::size_t>(allowed)] + kWindowSeconds - now;
}

void SignInThrottle::check(const std::string& identifier, const std::string& address,
                           std::int64_t now) {
    std::lock_guard lock(mutex_);
    std::int64_t seconds = 0;
    // An unknown key adds no wait, and the longer of the two waits is the one thrown.
    if (auto found = by_identifier_.find(identifier); found != by_identifier_.end())
        seconds = std::max(seconds, wait_for(found->second, kFailuresPerIdentifier, now));
    if (auto found = by_address_.find(address); found != by_address_.end())
        seconds = std::max(seconds, wait_for(found->second, kFailuresPerAddress, now));
    if (seconds > 0) throw wait(seconds);
}

SignInThrottle::HashPlace SignInThrottle::take_hash_place() {
    // Incrementing first and undoing on excess means two threads racing for the last place cannot
    // both pass.
    if (++running_hashes_ > kConcurrentHashes) {
        --running_hashes_;
        throw wait(1);
    }
    return HashPlace(running_hashes_);
}

void SignInThrottle::record(std::unordered_map<std::string, Failures>& table,
                            const std::string& key, int allowed, std::int64_t now) {
    // Before a new key may be added, a table above the limit loses every key whose failures have
    // all left the window.
    if (table.size() > kSweepAbove) {
        for (auto entry = table.begin(); entry != table.end();) {
            forget_old(entry->second, now);
            entry = entry->second.empty() ? table.erase(entry) : std::next(entry);
        }
    }
    Failures& failures = table[key];
    failures.push_back(now);
    // Only the newest `allowed` failures decide the wait.
    while (static_cast<int>(failures.size()) > allowed) failures.pop_front();
}

void SignInThrottle::record_failure(const std::string& identifier, const std::string& address,
                                    std::int64_t now) {
    std::lock_guard lock(mutex_);
    record(by_identifier_, identifier, kFailuresPerIdentifier, now);
    record(by_address_, address, kFailuresPerAddress, now);
}

// Only the identifier's record goes; the address keeps its failures.
void SignInThrottle::clear(const std::string& identifier) {
    std::lock_guard lock(mutex_);
    by_identifier_.erase(identifier);
}

}  // namespace quillmere::service
