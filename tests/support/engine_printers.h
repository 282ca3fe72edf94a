#pragma once

// GoogleTest printers for the engine's enumerations, so that a failed comparison says
// "LoadError::BadLength" or "ObjectTypeTag::SPRT" instead of a bare number. GoogleTest
// finds them by argument-dependent lookup: include this header before the tests.

#include <cstdint>
#include <ostream>

#include "core/animation_file.h"
#include "core/four_cc.h"
#include "core/raster.h"
#include "host/message_host.h"

namespace engine {

inline void PrintTo(LoadError error, std::ostream* out) {
    switch (error) {
    case LoadError::None: *out << "LoadError::None"; return;
    case LoadError::Invalid: *out << "LoadError::Invalid"; return;
    case LoadError::Corrupted: *out << "LoadError::Corrupted"; return;
    case LoadError::BadLength: *out << "LoadError::BadLength"; return;
    case LoadError::BadOrCorrupted: *out << "LoadError::BadOrCorrupted"; return;
    }
    *out << "LoadError(" << static_cast<int>(error) << ")";
}

// The four characters of the tag, or the number when they are not all printable.
inline void printTag(const char* type, std::uint32_t value, std::ostream* out) {
    *out << type << "::";
    if (value == 0) {
        *out << "None";
        return;
    }
    for (int shift = 0; shift < 32; shift += 8) {
        const auto c = static_cast<unsigned char>(value >> shift);
        if (c < 0x20 || c > 0x7E) {
            *out << "0x" << std::hex << value << std::dec;
            return;
        }
    }
    for (int shift = 0; shift < 32; shift += 8) {
        *out << static_cast<char>(value >> shift);
    }
}

inline void PrintTo(ObjectTypeTag tag, std::ostream* out) {
    printTag("ObjectTypeTag", static_cast<std::uint32_t>(tag), out);
}

inline void PrintTo(ActionKindTag tag, std::ostream* out) {
    printTag("ActionKindTag", static_cast<std::uint32_t>(tag), out);
}

} // namespace engine

namespace engine::raster {

inline void PrintTo(RowOrder order, std::ostream* out) {
    switch (order) {
    case RowOrder::BottomUp: *out << "RowOrder::BottomUp"; return;
    case RowOrder::TopDown: *out << "RowOrder::TopDown"; return;
    }
    *out << "RowOrder(" << static_cast<int>(order) << ")";
}

} // namespace engine::raster

namespace engine::host {

inline void PrintTo(MessageType type, std::ostream* out) {
    switch (type) {
    case MessageType::Warning: *out << "MessageType::Warning"; return;
    case MessageType::Error: *out << "MessageType::Error"; return;
    case MessageType::Information: *out << "MessageType::Information"; return;
    case MessageType::Confirmation: *out << "MessageType::Confirmation"; return;
    case MessageType::Plain: *out << "MessageType::Plain"; return;
    }
    *out << "MessageType(" << static_cast<int>(type) << ")";
}

} // namespace engine::host
