// Sounds of today's formats, written by libsndfile from a known tone, imported and
// checked against the tone: channels kept, 16 bits, at most 22050 samples per
// second, the same level (within 1 dB) and the same length.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_document.h"
#include "core/engine_object.h"
#include "core/four_cc.h"
#include "modern_fixtures.h"
#include "sound_convert.h"
#include "zipict32.h"

namespace {

using namespace modern;

// Each test gets its own folder, made by mkdtemp under /tmp, and a fresh document, so files and
// imported objects never carry over between tests; TearDown deletes the folder and everything
// written into it.
class SoundConversion : public testing::Test {
protected:
    void SetUp() override {
        // This has to be a writable char array because mkdtemp replaces the trailing XXXXXX in
        // place, and the filled-in name is then copied into m_folder.
        char pattern[] = "/tmp/zipict-sound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        m_document = engine::createDocument();
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string path(const std::string& name) const { return m_folder + "/" + name; }

    // EfxLoadSound returns the new object's index in the document, or a negative value when it
    // refuses the file; the pointer stays valid only while the objects vector is not changed.
    const engine::EngineObject* load(const std::string& file) {
        const int index = EfxLoadSound(m_document.get(), file.c_str());
        return index < 0 ? nullptr : m_document->objects[std::size_t(index)].get();
    }

    std::string m_folder;
    std::unique_ptr<engine::EngineDocument> m_document;
};

// This assumes 16-bit data, so two bytes per sample per channel; for example, 8000 bytes of stereo
// give 8000 / (2 × 2) = 2000 frames.
std::size_t frameCount(const engine::EngineObject& sound) {
    return sound.data.size() / (2 * std::size_t(sound.waveFormat.channels));
}

struct FormatCase {
    const char* file;
    int format;
    int rate;
    int channels;
    // Frames the result may differ from the tone's length at the new rate: at most one
    // sample period (the MP3 carries its encoder's delay and padding, which the decoder
    // removes).
    std::size_t lengthTolerance;
};

TEST_F(SoundConversion, FormatsKeepLevelLengthAndChannels) {
    const FormatCase cases[] = {
        {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 22050, 1, 0},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 1},
        {"pcm32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 16000, 2, 0},
        {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 48000, 1, 1},
        {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 1},
        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 1},
        {"tone.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, 1},
        {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 1},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.file);
        Tone tone;
        tone.rate = c.rate;
        tone.channels = c.channels;
        tone.seconds = 1.5;
        ASSERT_TRUE(writeTone(path(c.file), c.format, tone));
        const engine::EngineObject* sound = load(path(c.file));
        ASSERT_NE(sound, nullptr) << EfxGetImportMessage();
        EXPECT_STREQ(EfxGetImportMessage(), "");
        EXPECT_EQ(sound->type, engine::fourCC("WAVE"));
        // The import keeps rates at or below 22050 and lowers any higher one: a 44100 source
        // should come back at 22050, while a 16000 source stays at 16000.
        const int rate = std::min(c.rate, 22050);
        EXPECT_EQ(sound->waveFormat.channels, c.channels) << "mono stays mono, stereo stereo";
        EXPECT_EQ(sound->waveFormat.bitsPerSample, 16);
        EXPECT_EQ(sound->waveFormat.samplesPerSecond, std::uint32_t(rate));
        // Two bytes per sample times the channel count, so mono gives 2 and stereo gives 4.
        EXPECT_EQ(sound->waveFormat.blockAlign, 2 * c.channels);
        // For example, 1.5 s at 22050 gives 33075 frames; at 16000 it gives 24000.
        const double expectedFrames = tone.seconds * rate;
        // The extra 0.5 covers a fractional expected count. A tolerance of 0 still allows a result
        // half a frame away, which an integer count can only meet by being exact.
        EXPECT_NEAR(double(frameCount(*sound)), expectedFrames, double(c.lengthTolerance) + 0.5);
        // Level over the middle second, away from coder and resampler edges.
        const std::size_t first = std::size_t(rate / 4);
        // The window is one second long and starts a quarter second in; at 16000 that is frames
        // 4000 to 20000 out of 24000, so the 1.5 s tone always covers it.
        const std::size_t last = first + std::size_t(rate);
        ASSERT_LE(last, frameCount(*sound));
        for (int channel = 0; channel < c.channels; ++channel) {
            const double level = rmsLevel(sound->data, c.channels, channel, first, last);
            // For a sine wave the RMS level is the peak amplitude divided by √2.
            const double toneLevel = tone.amplitudes[channel] / std::sqrt(2.0);
            // A ratio of 1 is 0 dB, so this allows the level to be off by at most 1 dB either way.
            EXPECT_NEAR(decibels(level / toneLevel), 0.0, 1.0) << "channel " << channel;
        }
    }
}

TEST_F(SoundConversion, UnresampledSamplesAreTheSourceRounded) {
    // 24-bit at 11025 (no resampling): every sample is the source value rounded to 16 bits.
    Tone tone;
    tone.rate = 11025;
    tone.seconds = 0.2;
    tone.amplitudes[0] = 0.9;
    ASSERT_TRUE(writeTone(path("exact.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, tone));
    const engine::EngineObject* sound = load(path("exact.wav"));
    ASSERT_NE(sound, nullptr) << EfxGetImportMessage();
    EXPECT_EQ(sound->waveFormat.samplesPerSecond, 11025u);
    const std::vector<float> source = toneSamples(tone);
    // Without resampling the frame count must match the source exactly: 0.2 s × 11025 = 2205
    // frames.
    ASSERT_EQ(frameCount(*sound), source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        // The tone is mono, so frame i is bytes 2i and 2i+1; they are joined low byte first, and
        // the cast to int16_t restores the sign.
        const int got =
            std::int16_t(std::uint16_t(sound->data[2 * i] | sound->data[2 * i + 1] << 8));
        // 24-bit storage then 16-bit rounding: within one step of the exact value.
        EXPECT_NEAR(got, double(source[i]) * 32768, 1.0) << "sample " << i;
    }
}

// Too-long sounds are still imported rather than refused, but they are cut to a limit and the
// import message says so.
TEST_F(SoundConversion, LongSoundsAreShortenedWithANotice) {
    const struct {
        const char* file;
        int format;
        int rate;
        int channels;
        double seconds;
        // The 185 s mono case has 1,480,000 frames and keeps 1,440,000. The 96 s stereo case has
        // 2,116,800 frames and keeps 8,388,608 / 4 = 2,097,152.
        std::size_t frames; // what is kept
    } cases[] = {
        // Mono at 8000: the 3-minute bound (180 x 8000).
        {"long.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 1, 185, 180 * 8000},
        // Stereo at 22050: the 8 MiB bound (8 MiB / 4 bytes a frame), about 95 s.
        {"big.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 22050, 2, 96, 2097152},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Tone tone;
        tone.rate = c.rate;
        tone.channels = c.channels;
        tone.seconds = c.seconds;
        ASSERT_TRUE(writeTone(path(c.file), c.format, tone));
        const engine::EngineObject* sound = load(path(c.file));
        ASSERT_NE(sound, nullptr) << EfxGetImportMessage();
        EXPECT_EQ(frameCount(*sound), c.frames);
        EXPECT_NE(std::string(EfxGetImportMessage()).find("shortened"), std::string::npos)
            << EfxGetImportMessage();
        // These files are large, so each one is deleted as soon as its case is done rather than
        // left for TearDown.
        std::filesystem::remove(path(c.file));
    }
}

// good.flac is never imported itself; its bytes are only the source for the cut-off copy.
TEST_F(SoundConversion, RefusedSoundsAddNothingAndSayWhy) {
    Tone tone;
    tone.seconds = 0.5;
    ASSERT_TRUE(writeTone(path("adpcm.wav"), SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, tone));
    ASSERT_TRUE(writeTone(path("good.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, tone));
    {
        // Four channels.
        SF_INFO info{};
        info.samplerate = 22050;
        info.channels = 4;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(path("quad.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        // The samples are interleaved, four per frame, so 1000 frames need 4000 values.
        std::vector<float> frames(4 * 1000, 0.25f);
        sf_writef_float(file, frames.data(), 1000);
        sf_close(file);
    }
    const auto bytesOf = [&](const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };
    const auto writeBytes = [&](const std::string& name, const Bytes& bytes) {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path(name);
    };
    const Bytes flac = bytesOf("good.flac");
    // Each entry fails for a different reason: an ADPCM codec, four channels, a FLAC cut in half,
    // 3000 bytes of filler under an mp3 name, an empty file, a bare FLAC signature with nothing
    // after it, and a file that does not exist.
    const std::string cases[] = {
        path("adpcm.wav"),
        path("quad.wav"),
        writeBytes("cut.flac", Bytes(flac.begin(), flac.begin() + std::ptrdiff_t(flac.size() / 2))),
        writeBytes("noise.mp3", Bytes(3000, 0x5A)),
        writeBytes("empty.ogg", {}),
        writeBytes("text.flac", Bytes{'f', 'L', 'a', 'C', 0, 0}),
        path("missing.opus"),
    };
    for (const std::string& file : cases) {
        EXPECT_EQ(EfxLoadSound(m_document.get(), file.c_str()), -1) << file;
        EXPECT_STRNE(EfxGetImportMessage(), "") << file;
    }
    // Refused imports must leave the document unchanged, with no partly built objects.
    EXPECT_TRUE(m_document->objects.empty());
}

// The cases show that endings match whatever their case (.MP3, .Oga, .FLAC), that .opus counts as
// Ogg, that .aiff is not recognised, and that a name without a dot is unknown.
TEST(SoundEndings, NameTheContainer) {
    const struct {
        const char* name;
        bool known;
        zipict::SoundFormat format;
    } cases[] = {
        {"a.wav", true, zipict::SoundFormat::Wave},   {"a.MP3", true, zipict::SoundFormat::Mp3},
        {"a.ogg", true, zipict::SoundFormat::Ogg},    {"a.Oga", true, zipict::SoundFormat::Ogg},
        {"a.opus", true, zipict::SoundFormat::Ogg},   {"a.FLAC", true, zipict::SoundFormat::Flac},
        {"a.aiff", false, zipict::SoundFormat::Wave}, {"mp3", false, zipict::SoundFormat::Wave},
    };
    for (const auto& c : cases) {
        // The starting value is only compared when the ending is recognised, so what unknown names
        // leave in it is never checked.
        zipict::SoundFormat format = zipict::SoundFormat::Wave;
        EXPECT_EQ(zipict::soundFormatForPath(c.name, format), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(format, c.format) << c.name;
        }
    }
}

} // namespace
