// The "CEFX" wrapper: an 8-byte header (tag, plain stream size + 8) and the plain
// chunk stream as one zlib stream (RFC 1950).

#include "animation_file.h"

#include <algorithm>
#include <new>
#include <zlib.h>

#include "animation_format.h"
#include "byte_order.h"

namespace engine {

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
    // Inflation stops one byte past the promise: enough to see a longer stream, never
    // what a small file could claim. The buffer grows with what really comes out.
    const std::size_t limit = promised + 1;
    const auto body = wrapped.subspan(kChunkHeaderSize);

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return LoadError::Corrupted;
    }
    std::size_t consumed = 0;
    int status = Z_OK;
    try {
        plain.resize(std::min<std::size_t>(limit, std::max<std::size_t>(body.size() * 4, 4096)));
        std::size_t produced = 0;
        while (status == Z_OK) {
            if (produced == plain.size()) {
                if (plain.size() >= limit) {
                    break; // the promise is broken: more comes out than it said
                }
                plain.resize(std::min(limit, plain.size() * 2));
            }
            const std::size_t inChunk = std::min<std::size_t>(body.size() - consumed, 1u << 30);
            const std::size_t outChunk = std::min<std::size_t>(plain.size() - produced, 1u << 30);
            stream.next_in = const_cast<Bytef*>(body.data() + consumed);
            stream.avail_in = uInt(inChunk);
            stream.next_out = plain.data() + produced;
            stream.avail_out = uInt(outChunk);
            status = inflate(&stream, Z_NO_FLUSH);
            consumed += inChunk - stream.avail_in;
            produced += outChunk - stream.avail_out;
            if (status == Z_BUF_ERROR && stream.avail_out != 0) {
                break; // no progress possible: the input ends inside the stream
            }
            if (status == Z_BUF_ERROR) {
                status = Z_OK; // the output was full; grow and go on
            }
        }
        plain.resize(produced);
    } catch (const std::bad_alloc&) {
        inflateEnd(&stream);
        plain.clear();
        return LoadError::Corrupted;
    }
    inflateEnd(&stream);
    if (plain.size() > promised) {
        plain.clear();
        return LoadError::BadLength;
    }
    if (status != Z_STREAM_END) {
        plain.clear();
        return LoadError::Corrupted;
    }
    if (impossible || plain.size() != promised) {
        plain.clear();
        return LoadError::BadLength;
    }
    return LoadError::None;
}

std::vector<std::uint8_t> wrapCompressed(std::span<const std::uint8_t> plain) {
    uLongf packedSize = compressBound(uLong(plain.size()));
    std::vector<std::uint8_t> out(kChunkHeaderSize + packedSize);
    storeLE32(out.data(), kWrapperTag);
    storeLE32(out.data() + 4, std::uint32_t(plain.size() + kChunkHeaderSize));
    if (compress2(out.data() + kChunkHeaderSize, &packedSize, plain.data(), uLong(plain.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        throw std::bad_alloc(); // compress2 fails only for want of memory here
    }
    out.resize(kChunkHeaderSize + packedSize);
    return out;
}

} // namespace engine
