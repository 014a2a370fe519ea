/*
 * Reads the generated asset table. find_record hashes the key, takes the seed of its bucket and
 * from that the one slot the key could occupy. find then checks that the record's range lies
 * inside the blob before Brotli-decompressing it.
 */
#include "core/asset_table.hpp"

#include <brotli/decode.h>

#include <memory>

#include "core/perfect_hash.hpp"

namespace quillmere {

namespace {
constexpr std::size_t decompress_step = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
}  // namespace

std::optional<std::vector<unsigned char>> brotli_decompress(std::span<const unsigned char> compressed) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    std::vector<unsigned char> out;
    const std::uint8_t* next_in = compressed.data();
    std::size_t available_in = compressed.size();
    for (;;) {
        // Each round grows the output by one step and lets the decoder write into the new tail.
        const std::size_t written = out.size();
        out.resize(written + decompress_step);
        std::uint8_t* next_out = out.data() + written;
        std::size_t available_out = decompress_step;
        const auto status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                          &available_out, &next_out, nullptr);
        // The output shrinks back to what was actually written: if 1000 bytes were written,
        // available_out is 3096 and the output grows by 1000.
        out.resize(written + decompress_step - available_out);
        if (status == BROTLI_DECODER_RESULT_SUCCESS) {
            // Trailing bytes after a complete stream mean the value is not what was stored.
            if (available_in != 0) return std::nullopt;
            return out;
        }
        // The output window filled up, so the loop goes round again with another 4096 bytes.
        if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        return std::nullopt;  // error, or the input ended before the stream did
    }
}

const AssetRecord* AssetTable::find_record(std::string_view key) const {
    const std::size_t slots = data_.records.size();
    // An empty table misses every key without any hashing into zero buckets or slots.
    if (slots == 0 || data_.seeds.empty()) return nullptr;
    const std::uint64_t hash = key_hash(key);
    const std::uint32_t seed = data_.seeds[hash_bucket(hash, data_.seeds.size())];
    const AssetRecord& record = data_.records[hash_slot(hash, seed, slots)];
    // Every stored key has its own slot, but an unknown key still lands in some slot, so the
    // stored key is compared to reject it.
    return record.key == key ? &record : nullptr;
}

std::optional<std::vector<unsigned char>> AssetTable::find(std::string_view key) const {
    const AssetRecord* record = find_record(key);
    // The offset is checked first, then the size against the space left after it, so no offset +
    // size sum that could overflow is ever formed.
    if (!record || record->offset > data_.blob.size() || record->size > data_.blob.size() - record->offset)
        return std::nullopt;
    return brotli_decompress(data_.blob.subspan(record->offset, record->size));
}

}  // namespace quillmere
