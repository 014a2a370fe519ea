// Runs the real server on a free loopback port with fresh data and site folders.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "http/server.hpp"

namespace quillmere::service::testing {

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /** Writes a file below the served site folder. */
    void write_site_file(const std::string& relative, const std::string& content);

    httplib::Client& client() { return *client_; }

    std::filesystem::path temp_root_;
    std::filesystem::path site_dir_;

private:
    std::unique_ptr<Server> server_;
    std::unique_ptr<httplib::Client> client_;
    std::thread thread_;
};

}  // namespace quillmere::service::testing
