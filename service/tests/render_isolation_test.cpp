// The page renderers run the PDFs' code paths: a worker that a hostile PDF took
// over must find no signing key in its memory and no way to the data folder's
// own files.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "service_fixture.hpp"

namespace quillmere::service::testing {
namespace {

class RenderIsolationTest : public ServiceTest {
protected:
    void configure(Config& config) override { config.seed_demo = true; }
};

std::vector<pid_t> child_processes() {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (command) state ppid ...: the command may hold spaces, so read after its ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == ::getpid()) children.push_back(std::stoi(name));
    }
    return children;
}

/** True when any of `needles` occurs in the readable memory of process `pid`. */
bool memory_holds(pid_t pid, const std::vector<std::string>& needles) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream maps(proc + "/maps");
    const int mem = ::open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(mem, 0) << "cannot read the memory of " << pid;
    bool found = false;
    std::string line;
    while (!found && std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions;
        fields >> range >> permissions;
        if (permissions[0] != 'r' || line.find("[vvar") != std::string::npos) continue;
        const std::uint64_t start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        const std::uint64_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        std::string bytes(end - start, '\0');
        const ssize_t got = ::pread(mem, bytes.data(), bytes.size(), static_cast<off_t>(start));
        if (got <= 0) continue;
        bytes.resize(static_cast<std::size_t>(got));
        for (const std::string& needle : needles) found = found || bytes.find(needle) != std::string::npos;
    }
    ::close(mem);
    return found;
}

TEST_F(RenderIsolationTest, RenderWorkersHoldNoSigningKey) {
    // A page render makes sure a worker exists, forked after the key was loaded.
    std::string previewed;
    const Answer store = call("GET", "/api/books?limit=100");
    for (const json& book : store.body["books"])
        if (book["preview_pages"].get<int>() > 0) previewed = book["id"].get<std::string>();
    ASSERT_FALSE(previewed.empty());
    ASSERT_EQ(call("GET", "/api/books/" + previewed + "/pages/1/thumb").status, 200);
    const std::vector<pid_t> workers = child_processes();
    ASSERT_FALSE(workers.empty()) << "no render worker is running";

    // Read only now, so that no worker inherited this copy.
    std::ifstream file(temp_root_ / "data" / "secret.key", std::ios::binary);
    const std::string key((std::istreambuf_iterator<char>(file)), {});
    ASSERT_GE(key.size(), 64u);
    // Any stretch of 31 characters or more of the key holds one of these.
    const std::vector<std::string> pieces{key.substr(0, 16), key.substr(16, 16), key.substr(32, 16), key.substr(48, 16)};
    EXPECT_TRUE(memory_holds(::getpid(), {std::string(app().secret())})) << "the scan finds the key where it is";
    for (pid_t worker : workers) EXPECT_FALSE(memory_holds(worker, pieces)) << "worker " << worker;
}

}  // namespace
}  // namespace quillmere::service::testing
