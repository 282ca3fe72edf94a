#include "sound_import.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/byte_order.h"
#include "core/four_cc.h"
#include "document_adapter.h"

namespace zipict {
namespace {

using engine::fourCC;
using engine::loadLE16;
using engine::loadLE32;

constexpr std::uint32_t kFormatPcm = 1;
constexpr std::uint32_t kFormatRecordSize = 16;

struct Chunk {
    std::uint32_t id = 0;
    std::uint64_t dataStart = 0;
    std::uint32_t size = 0;

    // Chunks are padded to an even length.
    std::uint64_t end() const { return dataStart + size + (size & 1); }
};

// Looks for chunk `id` among the chunks from the reader's position up to `limit`,
// as a RIFF walker descends: the reader is left at the found chunk's data.
bool findChunk(BufferedReader& reader, std::uint32_t id, std::uint64_t limit, Chunk& found,
               std::uint32_t formType = 0) {
    for (;;) {
        const std::uint64_t at = reader.position();
        if (at + 8 > limit) {
            return false;
        }
        std::uint8_t header[8];
        if (!reader.readExact(header)) {
            return false;
        }
        Chunk chunk{loadLE32(header), at + 8, loadLE32(header + 4)};
        if (chunk.id == id) {
            if (formType == 0) {
                found = chunk;
                return true;
            }
            std::uint8_t form[4];
            if (chunk.size >= 4 && reader.readExact(form) && loadLE32(form) == formType) {
                found = chunk;
                return true;
            }
        }
        if (chunk.end() > reader.size() ||
            !reader.seek(std::int64_t(chunk.end()), SeekFrom::Start)) {
            return false;
        }
    }
}

ImportOutcome addedOrFailed(int index, const char* what) {
    if (index < 0) {
        return {index,
                fail(ImportError::NotAdded, std::string("the document did not take the ") + what)};
    }
    return {index, ImportStatus::success()};
}

ImportOutcome importMusicFrom(engine::EngineDocument& document, ByteSource& source) {
    const std::uint64_t length = source.size();
    if (length == 0) {
        return {-1, fail(ImportError::BadHeader, "the music file is empty")};
    }
    if (length > kMaxMusicBytes) {
        return {-1, fail(ImportError::TooLarge, "the music file is larger than the import limit")};
    }
    std::vector<std::uint8_t> file(length);
    if (source.readAt(0, file) != file.size()) {
        return {-1, fail(ImportError::ShortRead, "the music file could not be read whole")};
    }
    return addedOrFailed(adapter::createObjectMidi(document, file), "music");
}

} // namespace

ImportStatus readWave(ByteSource& source, WaveSound& out) {
    try {
        BufferedReader reader(source);
        Chunk riff;
        if (!findChunk(reader, fourCC("RIFF"), reader.size(), riff, fourCC("WAVE"))) {
            return fail(ImportError::BadHeader, "WAVE: no RIFF chunk of form WAVE");
        }
        const std::uint64_t riffEnd =
            std::min<std::uint64_t>(riff.dataStart + riff.size, reader.size());
        Chunk format;
        if (!findChunk(reader, fourCC("fmt "), riffEnd, format)) {
            return fail(ImportError::BadHeader, "WAVE: no \"fmt \" chunk");
        }
        std::uint8_t record[kFormatRecordSize];
        if (format.size < kFormatRecordSize || !reader.readExact(record)) {
            return fail(ImportError::ShortRead, "WAVE: the format record is incomplete");
        }
        if (loadLE16(record) != kFormatPcm) {
            return fail(ImportError::Unsupported, "WAVE: only PCM sounds are supported");
        }
        const std::uint16_t channels = loadLE16(record + 2);
        const std::uint32_t rate = loadLE32(record + 4);
        const std::uint16_t bits = loadLE16(record + 14);
        // These values travel in 8-bit fields of the animation file and drive the
        // sound output: zero or oversized ones would only ever play as noise or fail.
        if (channels == 0 || channels > 255 || bits == 0 || bits > 255 || rate == 0) {
            return fail(ImportError::BadHeader,
                        "WAVE: impossible channel count, rate or sample size");
        }
        // Leave the format chunk, then find the samples.
        Chunk data;
        if (!reader.seek(std::int64_t(std::min(format.end(), riffEnd)), SeekFrom::Start) ||
            !findChunk(reader, fourCC("data"), riffEnd, data)) {
            return fail(ImportError::BadHeader, "WAVE: no \"data\" chunk after the format");
        }
        if (data.size == 0) {
            return fail(ImportError::BadHeader, "WAVE: the sound has no samples");
        }
        if (data.size > kMaxSoundBytes) {
            return fail(ImportError::TooLarge, "WAVE: the sound is larger than the import limit");
        }
        if (reader.remaining() < data.size) {
            return fail(ImportError::ShortRead, "WAVE: the samples are truncated");
        }
        WaveSound sound;
        sound.channels = channels;
        sound.bitsPerSample = bits;
        sound.samplesPerSecond = rate;
        sound.samples.resize(data.size);
        if (!reader.readExact(sound.samples)) {
            return fail(ImportError::ShortRead, "WAVE: the samples are truncated");
        }
        out = std::move(sound);
        return ImportStatus::success();
    } catch (const std::bad_alloc&) {
        return fail(ImportError::OutOfMemory, "out of memory");
    }
}

ImportOutcome importSound(engine::EngineDocument& document, ByteSource& source) {
    WaveSound sound;
    ImportStatus status = readWave(source, sound);
    if (!status.ok()) {
        return {-1, std::move(status)};
    }
    // The document takes, and the sound output plays, nothing else.
    if ((sound.channels != 1 && sound.channels != 2) ||
        (sound.bitsPerSample != 8 && sound.bitsPerSample != 16) ||
        sound.samplesPerSecond > 1000000) {
        return {-1, fail(ImportError::Unsupported,
                         "WAVE: only mono or stereo sounds of 8 or 16 bits and at most "
                         "1000000 samples per second are supported")};
    }
    return addedOrFailed(adapter::createObjectWave(document, sound.channels, sound.bitsPerSample,
                                                   sound.samplesPerSecond, sound.samples),
                         "sound");
}

ImportOutcome importSound(engine::EngineDocument& document, const std::string& path) {
    std::unique_ptr<FileSource> file = FileSource::open(path);
    if (!file) {
        return {-1, fail(ImportError::CannotOpen, "cannot open " + path)};
    }
    return importSound(document, *file);
}

ImportOutcome importMusic(engine::EngineDocument& document, ByteSource& source) {
    try {
        return importMusicFrom(document, source);
    } catch (const std::bad_alloc&) {
        return {-1, fail(ImportError::OutOfMemory, "out of memory")};
    }
}

ImportOutcome importMusic(engine::EngineDocument& document, const std::string& path) {
    std::unique_ptr<FileSource> file = FileSource::open(path);
    if (!file) {
        return {-1, fail(ImportError::CannotOpen, "cannot open " + path)};
    }
    return importMusic(document, *file);
}

} // namespace zipict
