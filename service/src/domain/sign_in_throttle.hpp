// Password sign-in under attack: failed tries per identifier and per client address
// earn a wait, and only a few password hashes (64 MiB each) run at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quillmere::service {

class SignInThrottle {
  public:
    static constexpr int kFailuresPerIdentifier = 5;
    /** An address may be shared by many people (an office, a carrier's NAT). */
    static constexpr int kFailuresPerAddress = 20;
    static constexpr std::int64_t kWindowSeconds = 15 * 60;
    static constexpr int kConcurrentHashes = 2;

    /** Holds one of the hash places until destroyed. */
    class HashPlace {
      public:
        explicit HashPlace(std::atomic<int>& running) : running_(&running) {}
        HashPlace(HashPlace&& other) noexcept : running_(other.running_) {
            other.running_ = nullptr;
        }
        HashPlace(const HashPlace&) = delete;
        HashPlace& operator=(const HashPlace&) = delete;
        HashPlace& operator=(HashPlace&&) = delete;
        ~HashPlace() {
            if (running_) --*running_;
        }

      private:
        std::atomic<int>* running_;
    };

    /** 429 with Retry-After when either the identifier or the address must wait before trying
     * again. */
    void check(const std::string& identifier, const std::string& address, std::int64_t now);
    /** One of the few hash places; 429 with Retry-After: 1 when all are taken. */
    HashPlace take_hash_place();
    void record_failure(const std::string& identifier, const std::string& address,
                        std::int64_t now);
    /** A successful sign-in forgets the identifier's failures. */
    void clear(const std::string& identifier);

  private:
    using Failures = std::deque<std::int64_t>;  // times of failures within the window, oldest first

    /** Seconds until `failures` allow another try, or 0. */
    static std::int64_t wait_for(Failures& failures, int allowed, std::int64_t now);
    static void forget_old(Failures& failures, std::int64_t now);
    void record(std::unordered_map<std::string, Failures>& table, const std::string& key,
                int allowed, std::int64_t now);

    std::mutex mutex_;
    std::unordered_map<std::string, Failures> by_identifier_;
    std::unordered_map<std::string, Failures> by_address_;
    std::atomic<int> running_hashes_{0};
};

}  // namespace quillmere::service
