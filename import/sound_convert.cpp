#include "sound_convert.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include <samplerate.h>
#include <sndfile.h>

#include "document_adapter.h"

namespace zipict {
namespace {

// libsndfile reads the source through these callbacks, never past its end.
struct VirtualFile {
    ByteSource* source = nullptr;
    sf_count_t position = 0;
};

sf_count_t fileLength(void* user) {
    return sf_count_t(static_cast<VirtualFile*>(user)->source->size());
}

sf_count_t fileSeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<VirtualFile*>(user);
    const sf_count_t size = sf_count_t(file->source->size());
    sf_count_t target = offset;
    if (whence == SEEK_CUR) {
        target = file->position + offset;
    } else if (whence == SEEK_END) {
        target = size + offset;
    }
    if (target < 0 || target > size) {
        return -1;
    }
    file->position = target;
    return target;
}

sf_count_t fileRead(void* out, sf_count_t count, void* user) {
    auto* file = static_cast<VirtualFile*>(user);
    if (count <= 0) {
        return 0;
    }
    const std::size_t got = file->source->readAt(
        std::uint64_t(file->position), {static_cast<std::uint8_t*>(out), std::size_t(count)});
    file->position += sf_count_t(got);
    return sf_count_t(got);
}

sf_count_t fileWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t fileTell(void* user) {
    return static_cast<VirtualFile*>(user)->position;
}

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
struct ResamplerCloser {
    void operator()(SRC_STATE* state) const { src_delete(state); }
};

const char* formatName(SoundFormat format) {
    switch (format) {
    case SoundFormat::Wave: return "WAVE";
    case SoundFormat::Mp3: return "MP3";
    case SoundFormat::Ogg: return "Ogg";
    case SoundFormat::Flac: return "FLAC";
    }
    return "sound";
}

bool decodableEncoding(int sfFormat, SoundFormat format) {
    const int major = sfFormat & SF_FORMAT_TYPEMASK;
    const int sub = sfFormat & SF_FORMAT_SUBMASK;
    const bool pcmOrFloat = sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_U8 ||
                            sub == SF_FORMAT_PCM_16 || sub == SF_FORMAT_PCM_24 ||
                            sub == SF_FORMAT_PCM_32 || sub == SF_FORMAT_FLOAT ||
                            sub == SF_FORMAT_DOUBLE;
    if (format == SoundFormat::Wave) {
        // Compressed WAVE encodings (ADPCM and the like) stay refused, as before.
        return pcmOrFloat &&
               (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64);
    }
    return pcmOrFloat || sub == SF_FORMAT_VORBIS || sub == SF_FORMAT_OPUS ||
           sub == SF_FORMAT_MPEG_LAYER_I || sub == SF_FORMAT_MPEG_LAYER_II ||
           sub == SF_FORMAT_MPEG_LAYER_III;
}

std::string minutesAndSeconds(std::uint64_t frames, std::uint32_t rate) {
    const std::uint64_t seconds = frames / rate;
    const std::uint64_t rest = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

// Appends float frames as 16-bit samples (scaled by 32768, rounded, clipped).
void appendShorts(const float* in, std::size_t samples, std::vector<std::int16_t>& out) {
    const std::size_t at = out.size();
    out.resize(at + samples);
    src_float_to_short_array(in, out.data() + at, int(samples));
}

ImportStatus convertOpen(SNDFILE* file, const SF_INFO& info, SoundFormat format, WaveSound& out,
                         std::string& notice) {
    const char* name = formatName(format);
    const int channels = info.channels;
    const std::uint32_t rate = std::uint32_t(info.samplerate);
    const std::uint32_t outRate = std::min(rate, kMaxConvertedRate);
    const std::uint64_t limitFrames =
        std::min<std::uint64_t>(std::uint64_t(kMaxSoundSeconds) * outRate,
                                kMaxConvertedBytes / (2 * std::uint64_t(channels)));

    std::unique_ptr<SRC_STATE, ResamplerCloser> resampler;
    if (outRate != rate) {
        int error = 0;
        resampler.reset(src_new(SRC_SINC_FASTEST, channels, &error));
        if (!resampler) {
            return fail(ImportError::OutOfMemory, "the resampler could not be started");
        }
    }
    const double ratio = double(outRate) / double(rate);

    constexpr std::size_t kChunkFrames = 4096;
    std::vector<float> input(kChunkFrames * std::size_t(channels));
    std::vector<float> output;
    if (resampler) {
        output.resize((std::size_t(double(kChunkFrames) * ratio) + 16) * std::size_t(channels));
    }
    std::vector<std::int16_t> samples;
    std::uint64_t producedFrames = 0;
    std::uint64_t readFrames = 0;
    bool shortened = false;
    bool endOfInput = false;
    while (!endOfInput && !shortened) {
        const sf_count_t got = sf_readf_float(file, input.data(), sf_count_t(kChunkFrames));
        if (got < 0) {
            return fail(ImportError::DecodeError, std::string(name) + ": the sound is damaged");
        }
        readFrames += std::uint64_t(got);
        endOfInput = got == 0;
        if (!resampler) {
            const std::uint64_t take =
                std::min<std::uint64_t>(std::uint64_t(got), limitFrames - producedFrames);
            appendShorts(input.data(), std::size_t(take) * std::size_t(channels), samples);
            producedFrames += take;
            shortened = take < std::uint64_t(got);
            continue;
        }
        SRC_DATA data{};
        data.data_in = input.data();
        data.input_frames = long(got);
        data.end_of_input = endOfInput ? 1 : 0;
        data.src_ratio = ratio;
        // Runs until this chunk is consumed (and, at the end, until nothing is left).
        for (;;) {
            data.data_out = output.data();
            data.output_frames = long(output.size() / std::size_t(channels));
            if (src_process(resampler.get(), &data) != 0) {
                return fail(ImportError::DecodeError, "the resampler failed");
            }
            const std::uint64_t made = std::uint64_t(data.output_frames_gen);
            const std::uint64_t take = std::min(made, limitFrames - producedFrames);
            appendShorts(output.data(), std::size_t(take) * std::size_t(channels), samples);
            producedFrames += take;
            if (take < made) {
                shortened = true;
                break;
            }
            data.data_in += data.input_frames_used * channels;
            data.input_frames -= data.input_frames_used;
            if (data.input_frames == 0 && (!endOfInput || made == 0)) {
                break;
            }
        }
    }
    if (shortened || producedFrames == limitFrames) {
        // The limit was reached: anything left in the file is cut off.
        float probe[8];
        shortened = shortened || sf_readf_float(file, probe, 1) > 0;
    }
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        return fail(ImportError::DecodeError, std::string(name) + ": the sound is damaged");
    }
    // Containers that know their length exactly: fewer samples than announced means
    // the file was cut short. (MP3 lengths may be estimates, so they are not checked.)
    const int sub = info.format & SF_FORMAT_SUBMASK;
    const bool mpeg = sub == SF_FORMAT_MPEG_LAYER_I || sub == SF_FORMAT_MPEG_LAYER_II ||
                      sub == SF_FORMAT_MPEG_LAYER_III;
    if (!shortened && !mpeg && info.frames > 0 && readFrames < std::uint64_t(info.frames)) {
        return fail(ImportError::ShortRead, std::string(name) + ": the sound is truncated");
    }
    if (producedFrames == 0) {
        return fail(ImportError::BadHeader, std::string(name) + ": the sound has no samples");
    }
    WaveSound sound;
    sound.channels = std::uint16_t(channels);
    sound.bitsPerSample = 16;
    sound.samplesPerSecond = outRate;
    sound.samples.resize(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto v = std::uint16_t(samples[i]);
        sound.samples[2 * i] = std::uint8_t(v);
        sound.samples[2 * i + 1] = std::uint8_t(v >> 8);
    }
    out = std::move(sound);
    notice.clear();
    if (shortened) {
        notice = "The sound was shortened to its first " +
                 minutesAndSeconds(producedFrames, outRate) +
                 " (a greeting must stay small enough to send by mail).";
    }
    return ImportStatus::success();
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

ImportOutcome added(int index, std::string notice) {
    if (index < 0) {
        return {index, fail(ImportError::NotAdded, "the document did not take the sound")};
    }
    ImportOutcome outcome{index, ImportStatus::success()};
    outcome.notice = std::move(notice);
    return outcome;
}

} // namespace

ImportStatus convertSound(ByteSource& source, SoundFormat format, WaveSound& out,
                          std::string& notice) {
    const char* name = formatName(format);
    try {
        SF_VIRTUAL_IO io{fileLength, fileSeek, fileRead, fileWrite, fileTell};
        VirtualFile state{&source, 0};
        SF_INFO info{};
        std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &state));
        if (!file) {
            return fail(ImportError::BadHeader,
                        std::string(name) + ": not a sound file that can be read");
        }
        if (!decodableEncoding(info.format, format)) {
            return fail(ImportError::Unsupported,
                        format == SoundFormat::Wave
                            ? "WAVE: only PCM and floating-point samples are supported"
                            : std::string(name) + ": this kind of sound data is not supported");
        }
        if (info.channels != 1 && info.channels != 2) {
            return fail(ImportError::Unsupported,
                        std::string(name) +
                            ": only mono and stereo sounds are supported (this one has " +
                            std::to_string(info.channels) + " channels)");
        }
        if (info.samplerate <= 0 || std::uint32_t(info.samplerate) > kMaxSourceRate) {
            return fail(ImportError::Unsupported,
                        std::string(name) + ": the sample rate is out of range");
        }
        return convertOpen(file.get(), info, format, out, notice);
    } catch (const std::bad_alloc&) {
        return fail(ImportError::OutOfMemory, "out of memory");
    }
}

bool soundFormatForPath(const std::string& path, SoundFormat& format) {
    std::string ending = std::filesystem::path(path).extension().string();
    for (char& c : ending) {
        c = lowerAscii(c);
    }
    if (ending == ".wav") {
        format = SoundFormat::Wave;
    } else if (ending == ".mp3") {
        format = SoundFormat::Mp3;
    } else if (ending == ".ogg" || ending == ".oga" || ending == ".opus") {
        format = SoundFormat::Ogg;
    } else if (ending == ".flac") {
        format = SoundFormat::Flac;
    } else {
        return false;
    }
    return true;
}

ImportOutcome importSoundFile(engine::EngineDocument& document, SoundFormat format,
                              ByteSource& source) {
    if (format == SoundFormat::Wave) {
        ImportOutcome outcome = importSound(document, source);
        if (outcome.status.error != ImportError::Unsupported) {
            return outcome;
        }
        // 24 or 32 bits, floating point: converted below; other encodings stay refused.
    }
    WaveSound sound;
    std::string notice;
    ImportStatus status = convertSound(source, format, sound, notice);
    if (!status.ok()) {
        return {-1, std::move(status)};
    }
    return added(adapter::createObjectWave(document, sound.channels, sound.bitsPerSample,
                                           sound.samplesPerSecond, sound.samples),
                 std::move(notice));
}

ImportOutcome importSoundFile(engine::EngineDocument& document, const std::string& path) {
    // Any other ending is read as a wave file, as the sound import always did.
    SoundFormat format = SoundFormat::Wave;
    soundFormatForPath(path, format);
    std::unique_ptr<FileSource> file = FileSource::open(path);
    if (!file) {
        return {-1, fail(ImportError::CannotOpen, "cannot open " + path)};
    }
    return importSoundFile(document, format, *file);
}

} // namespace zipict
