#pragma once

// What an object's or action's `serialize` operation works on: one chunk of the plain
// animation stream, either being read or being written.
//
// Reading: the chunk header has been read; `position` is where its body starts in
// `stream`. The operation takes the bytes it needs and leaves `position` after what it
// consumed (chunks follow one another: nothing seeks by the length field, so a reader
// that takes a fixed size takes exactly that many bytes). A read that runs into the
// end of the stream gives what is there; the fields keep what was read. A body that
// breaks a rule the engine cannot accept sets `refused`.
//
// Writing: the operation appends one whole chunk (header included) to `output`.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct EngineObject;
struct EngineAction;
struct EngineScript;

struct SerializeContext {
    enum class Direction { Read, Write };

    Direction direction = Direction::Read;

    // Reading.
    std::span<const std::uint8_t> stream;
    std::size_t position = 0;
    std::uint32_t chunkLength = 0; // the length field: header and body, at least 8
    bool refused = false;
    // Bytes of decoded images (pictures, sprite frames) the rest of the file may still
    // make; a reader takes its share with spendImageBytes.
    std::size_t imageBudget = 0;
    // The most pixels one picture or sprite may have (each side is bounded as well).
    std::size_t maxImagePixels = 0;

    // Writing.
    std::vector<std::uint8_t>* output = nullptr;

    bool reading() const { return direction == Direction::Read; }
    std::uint32_t bodyLength() const { return chunkLength >= 8 ? chunkLength - 8 : 0; }

    // Up to `count` bytes from `position` (fewer at the end of the stream); advances.
    std::span<const std::uint8_t> take(std::size_t count);
    // take(bodyLength()).
    std::span<const std::uint8_t> takeBody() { return take(bodyLength()); }
    // Takes `bytes` from the image budget; false (nothing taken) when it would run out.
    bool spendImageBytes(std::size_t bytes) {
        if (bytes > imageBudget) {
            return false;
        }
        imageBudget -= bytes;
        return true;
    }

    // Writing helpers, all little-endian.
    void put8(std::uint8_t value);
    void put16(std::uint16_t value);
    void put32(std::uint32_t value);
    void putBytes(std::span<const std::uint8_t> bytes);
    // The text up to its first NUL, then a NUL.
    void putText(std::string_view text);
    // Starts a chunk (tag and a length to be filled) and returns its offset.
    std::size_t beginChunk(std::uint32_t tag);
    // Sets the chunk's length to what was written since beginChunk (+ `extra`).
    void endChunk(std::size_t chunkStart, std::uint32_t extra = 0);
};

// A bounded field reader over a taken body. Each getter stores into its target only
// when the whole field is there, so a short body leaves later fields as they were.
class FieldReader {
public:
    explicit FieldReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool u8(std::uint8_t& out);
    bool u16(std::uint16_t& out);
    bool i16(std::int16_t& out);
    bool u32(std::uint32_t& out);
    bool i32(std::int32_t& out);
    // The next `count` bytes, or an empty span when fewer remain (nothing consumed).
    std::span<const std::uint8_t> bytes(std::size_t count);
    std::span<const std::uint8_t> rest();
    std::size_t remaining() const { return m_bytes.size() - m_position; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

// The text before the first NUL of `bytes` (all of them when there is none).
std::string textBeforeNul(std::span<const std::uint8_t> bytes);

// Script records (document scripts in "SCPT", a group's in "GRUP"): 16-bit start,
// length, object count m, action count k, then m object and k action indices.
// readScriptRecord returns false, storing nothing, when the bytes end inside the
// record. A script with more than 65535 indices of a kind writes the first 65535.
bool readScriptRecord(FieldReader& in, EngineScript& script);
void writeScriptRecord(SerializeContext& out, const EngineScript& script);
std::size_t scriptRecordSize(const EngineScript& script);

// The serialize operation of an object type / action kind (one that does nothing for
// an unknown tag). The operation tables take these.
using ObjectSerializeFn = void (*)(EngineObject&, SerializeContext&);
using ActionSerializeFn = void (*)(EngineAction&, SerializeContext&);
ObjectSerializeFn objectSerializer(std::uint32_t typeTag);
ActionSerializeFn actionSerializer(std::uint32_t kindTag);

} // namespace engine
