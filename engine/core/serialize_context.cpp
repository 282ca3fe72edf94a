#include "serialize_context.h"

#include <algorithm>

#include "byte_order.h"
#include "engine_script.h"

namespace engine {

std::span<const std::uint8_t> SerializeContext::take(std::size_t count) {
    const std::size_t start = std::min(position, stream.size());
    const std::size_t n = std::min(count, stream.size() - start);
    position = start + n;
    return stream.subspan(start, n);
}

void SerializeContext::put8(std::uint8_t value) {
    output->push_back(value);
}

void SerializeContext::put16(std::uint16_t value) {
    std::uint8_t bytes[2];
    storeLE16(bytes, value);
    output->insert(output->end(), bytes, bytes + 2);
}

void SerializeContext::put32(std::uint32_t value) {
    std::uint8_t bytes[4];
    storeLE32(bytes, value);
    output->insert(output->end(), bytes, bytes + 4);
}

void SerializeContext::putBytes(std::span<const std::uint8_t> bytes) {
    output->insert(output->end(), bytes.begin(), bytes.end());
}

void SerializeContext::putText(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    output->insert(output->end(), text.begin(), text.end());
    output->push_back(0);
}

std::size_t SerializeContext::beginChunk(std::uint32_t tag) {
    const std::size_t start = output->size();
    put32(tag);
    put32(0);
    return start;
}

void SerializeContext::endChunk(std::size_t chunkStart, std::uint32_t extra) {
    storeLE32(output->data() + chunkStart + 4, std::uint32_t(output->size() - chunkStart) + extra);
}

bool FieldReader::u8(std::uint8_t& out) {
    if (remaining() < 1) {
        return false;
    }
    out = m_bytes[m_position++];
    return true;
}

bool FieldReader::u16(std::uint16_t& out) {
    if (remaining() < 2) {
        m_position = m_bytes.size();
        return false;
    }
    out = loadLE16(&m_bytes[m_position]);
    m_position += 2;
    return true;
}

bool FieldReader::i16(std::int16_t& out) {
    std::uint16_t value = 0;
    if (!u16(value)) {
        return false;
    }
    out = std::int16_t(value);
    return true;
}

bool FieldReader::u32(std::uint32_t& out) {
    if (remaining() < 4) {
        m_position = m_bytes.size();
        return false;
    }
    out = loadLE32(&m_bytes[m_position]);
    m_position += 4;
    return true;
}

bool FieldReader::i32(std::int32_t& out) {
    std::uint32_t value = 0;
    if (!u32(value)) {
        return false;
    }
    out = std::int32_t(value);
    return true;
}

std::span<const std::uint8_t> FieldReader::bytes(std::size_t count) {
    if (remaining() < count) {
        return {};
    }
    const auto out = m_bytes.subspan(m_position, count);
    m_position += count;
    return out;
}

std::span<const std::uint8_t> FieldReader::rest() {
    return bytes(remaining());
}

std::string textBeforeNul(std::span<const std::uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
    return std::string(bytes.begin(), end);
}

bool readScriptRecord(FieldReader& in, EngineScript& script) {
    if (in.remaining() < 8) {
        return false;
    }
    std::uint16_t start = 0, length = 0, objects = 0, actions = 0;
    in.u16(start);
    in.u16(length);
    in.u16(objects);
    in.u16(actions);
    const auto indices = in.bytes(2 * (std::size_t(objects) + actions));
    if (indices.size() != 2 * (std::size_t(objects) + actions)) {
        return false;
    }
    script.start = start;
    script.length = length;
    script.objectIndices.resize(objects);
    script.actionIndices.resize(actions);
    for (std::size_t i = 0; i < objects; ++i) {
        script.objectIndices[i] = loadLE16(&indices[2 * i]);
    }
    for (std::size_t i = 0; i < actions; ++i) {
        script.actionIndices[i] = loadLE16(&indices[2 * (objects + i)]);
    }
    return true;
}

namespace {
constexpr std::size_t kMaxIndices = 65535;
}

std::size_t scriptRecordSize(const EngineScript& script) {
    return 8 + 2 * std::min(script.objectIndices.size(), kMaxIndices) +
           2 * std::min(script.actionIndices.size(), kMaxIndices);
}

void writeScriptRecord(SerializeContext& out, const EngineScript& script) {
    const std::size_t objects = std::min(script.objectIndices.size(), kMaxIndices);
    const std::size_t actions = std::min(script.actionIndices.size(), kMaxIndices);
    out.put16(script.start);
    out.put16(script.length);
    out.put16(std::uint16_t(objects));
    out.put16(std::uint16_t(actions));
    for (std::size_t i = 0; i < objects; ++i) {
        out.put16(script.objectIndices[i]);
    }
    for (std::size_t i = 0; i < actions; ++i) {
        out.put16(script.actionIndices[i]);
    }
}

} // namespace engine
