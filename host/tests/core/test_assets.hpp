// Builds small asset tables in memory, the same way the build-time generator does.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/asset_table.hpp"

namespace quillmere::testing {

class TestAssets {
public:
    /** Compresses each file and builds the perfect hash over the keys. */
    explicit TestAssets(const std::map<std::string, std::string>& files);

    /** Replaces a stored value with bytes that are not a valid Brotli stream. */
    void corrupt(const std::string& key);

    AssetTable table() const;

private:
    std::vector<std::string> keys_;
    std::vector<AssetRecord> records_;
    std::vector<std::uint32_t> seeds_;
    std::vector<unsigned char> blob_;
};

std::vector<unsigned char> brotli_compress(const std::string& text);

}  // namespace quillmere::testing
