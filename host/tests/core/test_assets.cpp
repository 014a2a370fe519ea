/*
 * Builds asset tables for tests: each file is Brotli-compressed into one shared blob and its
 * record placed in the slot the perfect hash gives its key, so table() serves the same records,
 * seeds and bytes a real table reads. corrupt() later scrambles a stored value in place.
 */
#include "core/test_assets.hpp"

#include <brotli/encode.h>

#include <stdexcept>

#include "core/perfect_hash.hpp"

namespace quillmere::testing {

std::vector<unsigned char> brotli_compress(const std::string& text) {
    // The encoder's worst-case bound plus 16 bytes of headroom; the vector is then shrunk to the
    // size written.
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::vector<unsigned char> out(size);
    BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

TestAssets::TestAssets(const std::map<std::string, std::string>& files) {
    // std::map iterates in key order, so this loop and the one below visit files in the same order
    // and `index` matches keys_.
    for (const auto& [key, content] : files) keys_.push_back(key);
    std::vector<std::string_view> views(keys_.begin(), keys_.end());
    auto hash = build_perfect_hash(views);
    if (!hash) throw std::runtime_error("no perfect hash");
    seeds_ = hash->seeds;
    records_.resize(keys_.size());
    std::size_t index = 0;
    for (const auto& [key, content] : files) {
        auto compressed = brotli_compress(content);
        // The offset is the blob's size before this file's bytes are appended.
        records_[hash->slot_of_key[index]] = {keys_[index], blob_.size(), compressed.size()};
        blob_.insert(blob_.end(), compressed.begin(), compressed.end());
        ++index;
    }
}

void TestAssets::corrupt(const std::string& key) {
    for (auto& record : records_)
        if (record.key == key)
            for (std::size_t i = 0; i < record.size; ++i) blob_[record.offset + i] ^= 0x5a;
}

AssetTable TestAssets::table() const { return AssetTable(AssetTableData{records_, seeds_, blob_}); }

}  // namespace quillmere::testing
