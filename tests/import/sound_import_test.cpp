#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_document.h"
#include "core/four_cc.h"
#include "fixtures.h"
#include "sound_import.h"
#include "zipict32.h"

namespace {

using namespace fixtures;
using zipict::ImportError;
using zipict::MemorySource;

Bytes samples(std::size_t count, int seed = 0) {
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(std::uint8_t(i * 7 + std::size_t(seed)));
    }
    return out;
}

struct WaveCase {
    std::string name;
    Bytes file;
    ImportError error; // None: accepted
    unsigned channels = 0, bits = 0;
    std::uint32_t rate = 0;
    Bytes data;
};

std::vector<WaveCase> waveCases() {
    const Bytes mono = samples(11025);
    const Bytes stereo = samples(4 * 100, 3);
    const Bytes odd = samples(5, 9);
    Bytes riffTooShort = makeRiff("WAVE", {{"fmt ", pcmFormat(1, 1, 8000, 8)}, {"data", mono}});
    engine::storeLE32(&riffTooShort[4], 4);
    Bytes dataTooLong = makeRiff("WAVE", {{"fmt ", pcmFormat(1, 1, 8000, 8)}, {"data", mono}});
    engine::storeLE32(&dataTooLong[40], std::uint32_t(mono.size() + 2)); // past the pad byte
    Bytes hugeData = makeRiff("WAVE", {{"fmt ", pcmFormat(1, 1, 8000, 8)}, {"data", mono}});
    engine::storeLE32(&hugeData[40], 0xFFFFFFF0u);
    Bytes trailing = makeRiff("JUNK", {{"abcd", samples(3)}});
    const Bytes wave = makeRiff("WAVE", {{"fmt ", pcmFormat(1, 2, 22050, 16)}, {"data", stereo}});
    trailing.insert(trailing.end(), wave.begin(), wave.end());

    return {
        {"mono_8bit_11025", makeRiff("WAVE", {{"fmt ", pcmFormat(1, 1, 11025, 8)}, {"data", mono}}),
         ImportError::None, 1, 8, 11025, mono},
        {"stereo_16bit_44100",
         makeRiff("WAVE", {{"fmt ", pcmFormat(1, 2, 44100, 16)}, {"data", stereo}}),
         ImportError::None, 2, 16, 44100, stereo},
        {"fmt_18_bytes",
         makeRiff("WAVE", {{"fmt ", pcmFormat(1, 1, 8000, 8, true)}, {"data", mono}}),
         ImportError::None, 1, 8, 8000, mono},
        {"chunks_between_and_odd_padding",
         makeRiff("WAVE", {{"fmt ", pcmFormat(1, 1, 8000, 8)},
                           {"LIST", samples(7)},
                           {"fact", samples(4)},
                           {"data", odd}}),
         ImportError::None, 1, 8, 8000, odd},
        {"riff_of_another_form_first", trailing, ImportError::None, 2, 16, 22050, stereo},

        {"adpcm",
         makeRiff("WAVE", {{"fmt ", pcmFormat(2, 1, 11025, 4)}, {"data", mono}}),
         ImportError::Unsupported,
         0,
         0,
         0,
         {}},
        {"empty_data",
         makeRiff("WAVE", {{"fmt ", pcmFormat(1, 1, 11025, 8)}, {"data", {}}}),
         ImportError::BadHeader,
         0,
         0,
         0,
         {}},
        {"no_data",
         makeRiff("WAVE", {{"fmt ", pcmFormat(1, 1, 11025, 8)}}),
         ImportError::BadHeader,
         0,
         0,
         0,
         {}},
        {"data_before_fmt",
         makeRiff("WAVE", {{"data", mono}, {"fmt ", pcmFormat(1, 1, 11025, 8)}}),
         ImportError::BadHeader,
         0,
         0,
         0,
         {}},
        {"no_fmt", makeRiff("WAVE", {{"data", mono}}), ImportError::BadHeader, 0, 0, 0, {}},
        {"fmt_too_short",
         makeRiff("WAVE", {{"fmt ", Bytes(14, 1)}, {"data", mono}}),
         ImportError::ShortRead,
         0,
         0,
         0,
         {}},
        {"not_wave",
         makeRiff("AVI ", {{"fmt ", pcmFormat(1, 1, 11025, 8)}, {"data", mono}}),
         ImportError::BadHeader,
         0,
         0,
         0,
         {}},
        {"not_riff", Bytes(64, 0x20), ImportError::BadHeader, 0, 0, 0, {}},
        {"empty_file", {}, ImportError::BadHeader, 0, 0, 0, {}},
        {"zero_channels",
         makeRiff("WAVE", {{"fmt ", pcmFormat(1, 0, 11025, 8)}, {"data", mono}}),
         ImportError::BadHeader,
         0,
         0,
         0,
         {}},
        {"zero_rate",
         makeRiff("WAVE", {{"fmt ", pcmFormat(1, 1, 0, 8)}, {"data", mono}}),
         ImportError::BadHeader,
         0,
         0,
         0,
         {}},
        {"riff_size_too_small", riffTooShort, ImportError::BadHeader, 0, 0, 0, {}},
        {"data_truncated", dataTooLong, ImportError::ShortRead, 0, 0, 0, {}},
        {"data_size_absurd", hugeData, ImportError::TooLarge, 0, 0, 0, {}},
    };
}

class WaveFiles : public testing::TestWithParam<WaveCase> {};

TEST_P(WaveFiles, AreReadOrRefused) {
    const WaveCase& c = GetParam();
    MemorySource source(c.file);
    zipict::WaveSound sound;
    const zipict::ImportStatus status = zipict::readWave(source, sound);
    ASSERT_EQ(status.error, c.error) << status.detail;
    if (c.error == ImportError::None) {
        EXPECT_EQ(sound.channels, c.channels);
        EXPECT_EQ(sound.bitsPerSample, c.bits);
        EXPECT_EQ(sound.samplesPerSecond, c.rate);
        EXPECT_EQ(sound.samples, c.data);
    }
    // Every prefix reads or fails without harm.
    for (std::size_t length = 0; length < c.file.size(); length += 1 + length / 16) {
        Bytes cut(c.file.begin(), c.file.begin() + std::ptrdiff_t(length));
        MemorySource part(cut);
        zipict::WaveSound ignored;
        (void)zipict::readWave(part, ignored);
    }
}

INSTANTIATE_TEST_SUITE_P(Riff, WaveFiles, testing::ValuesIn(waveCases()),
                         [](const auto& param) { return param.param.name; });

class SoundAndMusicFiles : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zipict-sound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        m_document = EfxCreate();
        ASSERT_NE(m_document, nullptr);
    }
    void TearDown() override {
        EfxDestroy(m_document);
        std::filesystem::remove_all(m_folder);
    }
    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = m_folder + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    std::string m_folder;
    EngineDocument* m_document = nullptr;
};

TEST_F(SoundAndMusicFiles, SoundBecomesAWaveObjectWithItsFormat) {
    const Bytes data = samples(4 * 50);
    const std::string path =
        write("ding.wav", makeRiff("WAVE", {{"fmt ", pcmFormat(1, 2, 44100, 16)}, {"data", data}}));
    EXPECT_EQ(EfxLoadSound(m_document, path.c_str()), 0);
    ASSERT_EQ(m_document->objects.size(), 1u);
    const engine::EngineObject& sound = *m_document->objects[0];
    EXPECT_EQ(sound.type, engine::fourCC("WAVE"));
    EXPECT_EQ(sound.waveFormat.formatTag, 1);
    EXPECT_EQ(sound.waveFormat.channels, 2);
    EXPECT_EQ(sound.waveFormat.bitsPerSample, 16);
    EXPECT_EQ(sound.waveFormat.samplesPerSecond, 44100u);
    EXPECT_EQ(sound.waveFormat.blockAlign, 4);
    EXPECT_EQ(sound.waveFormat.averageBytesPerSecond, 176400u);
    EXPECT_EQ(sound.data, data);
    EXPECT_EQ(sound.waveHeader.length, data.size());
}

TEST_F(SoundAndMusicFiles, MusicIsHandedOverWholeAndUnchecked) {
    const Bytes notMidi = samples(333, 1);
    EXPECT_EQ(EfxLoadMusic(m_document, write("tune.mid", notMidi).c_str()), 0);
    ASSERT_EQ(m_document->objects.size(), 1u);
    EXPECT_EQ(m_document->objects[0]->type, engine::fourCC("MIDI"));
    EXPECT_EQ(m_document->objects[0]->data, notMidi);
    // The engine plays music from a file holding the image; it goes with the object.
    const std::string played = m_document->objects[0]->temporaryFile;
    ASSERT_FALSE(played.empty());
    std::ifstream in(played, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), notMidi);
    EfxDestroy(m_document);
    m_document = EfxCreate();
    EXPECT_FALSE(std::filesystem::exists(played));
}

TEST_F(SoundAndMusicFiles, OnlySoundsTheDocumentTakesAreAdded) {
    struct Case {
        unsigned channels, bits;
        std::uint32_t rate;
        int result;
    };
    // Samples wider than 16 bits (and 12-bit ones in 16-bit containers) are converted
    // to 16 bits rather than refused (sound_convert_test.cpp checks the conversion).
    const Case cases[] = {
        {1, 8, 11025, 0},   {2, 16, 44100, 0}, {2, 8, 1000000, 0}, {2, 24, 48000, 0},
        {4, 16, 48000, -1}, {1, 32, 8000, 0},  {1, 12, 8000, 0},   {1, 8, 1000001, -1},
    };
    for (const Case& c : cases) {
        const std::string path =
            write("s.wav", makeRiff("WAVE", {{"fmt ", pcmFormat(1, c.channels, c.rate, c.bits)},
                                             {"data", samples(48)}}));
        EXPECT_EQ(EfxLoadSound(m_document, path.c_str()), c.result)
            << c.channels << " channels, " << c.bits << " bits, " << c.rate;
        EXPECT_EQ(m_document->objects.size(), c.result < 0 ? 0u : 1u);
        m_document->objects.clear();
    }
}

TEST_F(SoundAndMusicFiles, FailuresAddNothing) {
    EXPECT_EQ(EfxLoadMusic(m_document, write("empty.mid", {}).c_str()), -1);
    EXPECT_EQ(EfxLoadMusic(m_document, (m_folder + "/missing.mid").c_str()), -1);
    EXPECT_EQ(EfxLoadMusic(m_document, m_folder.c_str()), -1); // a folder
    EXPECT_EQ(EfxLoadSound(m_document, (m_folder + "/missing.wav").c_str()), -1);
    EXPECT_EQ(EfxLoadSound(m_document,
                           write("adpcm.wav", makeRiff("WAVE", {{"fmt ", pcmFormat(2, 1, 11025, 4)},
                                                                {"data", samples(10)}}))
                               .c_str()),
              -1);
    EXPECT_EQ(EfxLoadSound(m_document, write("silence.wav",
                                             makeRiff("WAVE", {{"fmt ", pcmFormat(1, 1, 11025, 8)},
                                                               {"data", {}}}))
                                           .c_str()),
              -1);
    EXPECT_EQ(EfxLoadSound(nullptr, "x.wav"), -1);
    EXPECT_EQ(EfxLoadMusic(m_document, nullptr), -1);
    EXPECT_TRUE(m_document->objects.empty());
}

} // namespace
