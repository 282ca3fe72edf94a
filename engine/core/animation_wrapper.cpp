// The "CEFX" wrapper: an 8-byte header (tag, plain stream size + 8) and the plain
// chunk stream as one zlib stream (RFC 1950). The header gives the plain size, so the
// body is inflated and deflated in one call each (libdeflate); what is written stays
// a standard zlib stream that zlib reads as well.

#include "animation_file.h"

#include <algorithm>
#include <libdeflate.h>
#include <memory>
#include <new>

#include "animation_format.h"
#include "byte_order.h"

namespace engine {

namespace {

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Deflate never expands more than 1032 to 1 (a 258-byte match in one bit of a
// block's codes, plus the block's own header): a body of n bytes yields less than
// this, whatever its header promises.
std::size_t inflatedBound(std::size_t packed) {
    constexpr std::size_t kMaxRatio = 1032;
    return packed > (std::size_t(-1) - 4096) / kMaxRatio ? std::size_t(-1)
                                                         : packed * kMaxRatio + 4096;
}

LoadError refuse(std::vector<std::uint8_t>& plain, LoadError error) {
    std::vector<std::uint8_t>().swap(plain); // nothing kept, nothing held
    return error;
}

} // namespace

LoadError unwrapCompressed(std::span<const std::uint8_t> wrapped,
                           std::vector<std::uint8_t>& plain) {
    plain.clear();
    if (wrapped.size() < kChunkHeaderSize || loadLE32(wrapped.data()) != kWrapperTag) {
        return LoadError::Invalid;
    }
    const std::uint32_t length = loadLE32(wrapped.data() + 4);
    if (length >= kChunkHeaderSize && length - kChunkHeaderSize > kMaxPlainStreamSize) {
        return LoadError::BadLength; // no plain stream the engine reads has this size
    }
    // A length below 8 promises nothing; the body is still inflated (one byte of it is
    // enough) so that a body that does not inflate is reported as such first.
    const bool impossible = length < kChunkHeaderSize;
    const std::size_t promised = impossible ? 0 : length - kChunkHeaderSize;
    const auto body = wrapped.subspan(kChunkHeaderSize);
    // Room for one byte past the promise: enough to see a longer stream. A promise
    // the body could never keep gets no more room than the body could fill.
    const std::size_t room = std::min(promised + 1, inflatedBound(body.size()));

    const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor) {
        return refuse(plain, LoadError::Corrupted);
    }
    std::size_t produced = 0;
    libdeflate_result result = LIBDEFLATE_BAD_DATA;
    try {
        plain.resize(room);
        std::size_t consumed = 0;
        result = libdeflate_zlib_decompress_ex(decompressor.get(), body.data(), body.size(),
                                               plain.data(), plain.size(), &consumed, &produced);
    } catch (const std::bad_alloc&) {
        return refuse(plain, LoadError::Corrupted);
    }
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
        return refuse(plain, LoadError::BadLength); // more comes out than was promised
    }
    if (result != LIBDEFLATE_SUCCESS) {
        return refuse(plain, LoadError::Corrupted);
    }
    if (impossible || produced != promised) {
        return refuse(plain, LoadError::BadLength);
    }
    plain.resize(produced);
    return LoadError::None;
}

std::vector<std::uint8_t> wrapCompressed(std::span<const std::uint8_t> plain) {
    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(kWrapperCompressionLevel));
    if (!compressor) {
        throw std::bad_alloc();
    }
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), plain.size());
    std::vector<std::uint8_t> out(kChunkHeaderSize + bound);
    storeLE32(out.data(), kWrapperTag);
    storeLE32(out.data() + 4, std::uint32_t(plain.size() + kChunkHeaderSize));
    const std::size_t packed = libdeflate_zlib_compress(
        compressor.get(), plain.data(), plain.size(), out.data() + kChunkHeaderSize, bound);
    if (packed == 0) {
        throw std::bad_alloc(); // cannot happen with the bound's room
    }
    out.resize(kChunkHeaderSize + packed);
    return out;
}

} // namespace engine
