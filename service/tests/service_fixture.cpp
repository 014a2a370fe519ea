#include "service_fixture.hpp"

#include <chrono>
#include <fstream>

namespace quillmere::service::testing {

namespace fs = std::filesystem;

void ServiceTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "quillmere-service-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    temp_root_ = pattern;
    site_dir_ = temp_root_ / "site";
    fs::create_directories(site_dir_);

    Config config;
    config.listen_port = 0;
    config.data_dir = (temp_root_ / "data").string();
    config.site_dir = site_dir_.string();
    fs::create_directories(config.data_dir);
    server_ = std::make_unique<Server>(config);
    const int port = server_->bind();
    ASSERT_GT(port, 0);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(server_->is_running());
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
}

void ServiceTest::TearDown() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    std::error_code ignored;
    fs::remove_all(temp_root_, ignored);
}

void ServiceTest::write_site_file(const std::string& relative, const std::string& content) {
    const fs::path path = site_dir_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace quillmere::service::testing
