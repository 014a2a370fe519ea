// The built-in interface files: a read-only table generated at build time from
// the web build, each value Brotli-compressed, found through a perfect hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quillmere {

struct AssetRecord {
    std::string_view key;  // absolute path, such as "/index.html"
    std::size_t offset;    // start of the compressed bytes in the blob
    std::size_t size;      // number of compressed bytes
};

/** Layout of a generated table: records in slot order, one seed per bucket, one blob. */
struct AssetTableData {
    std::span<const AssetRecord> records;
    std::span<const std::uint32_t> seeds;
    std::span<const unsigned char> blob;
};

class AssetTable {
public:
    explicit AssetTable(const AssetTableData& data) : data_(data) {}

    /** The decompressed file for an exact key; nullopt when missing or corrupt. */
    std::optional<std::vector<unsigned char>> find(std::string_view key) const;

    /** The stored record for an exact key, without decompressing it. */
    const AssetRecord* find_record(std::string_view key) const;

    std::size_t size() const { return data_.records.size(); }
    std::span<const AssetRecord> records() const { return data_.records; }
    std::span<const unsigned char> blob() const { return data_.blob; }

private:
    AssetTableData data_;
};

/** Decompresses a whole Brotli stream, growing the output 4096 bytes at a time. */
std::optional<std::vector<unsigned char>> brotli_decompress(std::span<const unsigned char> compressed);

/** The table compiled into this executable. */
const AssetTable& builtin_assets();

}  // namespace quillmere
