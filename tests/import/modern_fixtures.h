/*
 * Builds test inputs in memory or on disk and computes the values an import must produce from
 * them. Bgra is the shared picture form: gradient and setPixel fill it, then makePng, makeGif, the
 * WebP makers and makeHeic each encode it through their library's own API. For the same picture,
 * expectedIndices gives the bitmap an import must store. For lossy HEIC, decodeHeic gives the
 * reference pixels to compare against instead of the source picture. For sound, Tone feeds
 * toneSamples and writeTone, and rmsLevel and decibels measure the 16-bit samples an import
 * stores.
 */
#pragma once

// Pictures and sounds of today's formats, made in code by their own libraries'
// encoders (libpng, giflib, libwebp, libheif, libsndfile), and the results an import
// must give, worked out from the pixels the test put in.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <libheif/heif.h>
#include <png.h>
#include <sndfile.h>
#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "core/palette.h"
#include "core/quantizer.h"

namespace modern {

using Bytes = std::vector<std::uint8_t>;

// A picture as the tests describe it: blue, green, red, alpha per pixel, rows top first.
struct Bgra {
    int width = 0;
    int height = 0;
    // width x height x 4 bytes, row-major, in blue, green, red, alpha order.
    Bytes pixels;

    // Offset = (y * width + x) * 4, worked out in size_t. For example, (2, 1) in a picture 5 wide
    // is byte 28. There is no bounds check.
    std::uint8_t* at(int x, int y) { return &pixels[(std::size_t(y) * width + x) * 4]; }
    const std::uint8_t* at(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * 4]; }
};

inline Bgra makeBgra(int width, int height) {
    // Every byte starts at 255, so a new picture is opaque white.
    return {width, height, Bytes(std::size_t(width) * height * 4, 255)};
}

// Takes the colour as r, g, b but stores it in the picture's b, g, r, a byte order.
inline void setPixel(Bgra& picture, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                     std::uint8_t a = 255) {
    std::uint8_t* p = picture.at(x, y);
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
}

// A photograph-like gradient with a few hard edges, fully opaque.
inline Bgra gradient(int width, int height, int seed = 0) {
    Bgra out = makeBgra(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red rises from 0 to 255 across the picture and green from 0 to 255 down it. For
            // example, x=2 in a width of 5 gives 2*255/4 = 127. std::max(1, ...) avoids dividing
            // by zero for a picture 1 wide or 1 high. The seed changes only blue, adding 40 per
            // step modulo 256.
            setPixel(out, x, y, std::uint8_t((x * 255) / std::max(1, width - 1)),
                     std::uint8_t((y * 255) / std::max(1, height - 1)),
                     std::uint8_t((x * 7 + y * 13 + seed * 40) % 256));
        }
    }
    return out;
}

// ---- Expected results ---------------------------------------------------------------------

// The palette entry nearest to white other than 255, by the quantizer's weighted
// distance, found by looking at every entry.
inline std::uint8_t lightestOpaque(const engine::Palette& palette) {
    int best = 0;
    long bestDistance = -1;
    // Stops before 255, so entry 255 can never be the result.
    for (int i = 0; i < 255; ++i) {
        const long dr = 255 - palette[std::size_t(i)].red;
        const long dg = 255 - palette[std::size_t(i)].green;
        const long db = 255 - palette[std::size_t(i)].blue;
        // Squared differences are weighted 4 for red, 9 for green and 1 for blue. Because the test
        // is strict, the lowest index wins a tie.
        const long d = 4 * dr * dr + 9 * dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return std::uint8_t(best);
}

// What an import of `picture` must give: every row, top first, through a fresh engine
// quantizer (palette 0), stored bottom-up in rows padded to 4 bytes. With `alpha`,
// pixels of opacity below 128 enter as white and come out as 255, and an opaque pixel
// that comes out as 255 takes the lightest other entry instead.
inline Bytes expectedIndices(const Bgra& picture, bool alpha) {
    const engine::Palette& palette = engine::builtinPalette(0);
    const std::uint8_t lightest = lightestOpaque(palette);
    // Rounds the width up to a multiple of 4: width 7 gives (7+3)&~3 = 8, and width 8 stays 8.
    // Padding bytes stay 0.
    const std::size_t stride = (std::size_t(picture.width) + 3) & ~std::size_t(3);
    Bytes image(stride * std::size_t(picture.height), 0);
    // One quantizer, built from built-in palette 0, converts every row in order, top first.
    engine::Quantizer quantizer(palette, 256, 0);
    Bytes bgr(std::size_t(picture.width) * 3);
    Bytes row(std::size_t(picture.width));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.at(x, y);
            // Opacity 127 counts as clear and 128 as opaque.
            const bool clear = alpha && p[3] < 128;
            for (int c = 0; c < 3; ++c) {
                // Copies the pixel's blue, green, red bytes in that order; a clear pixel becomes
                // 255, 255, 255.
                bgr[std::size_t(x) * 3 + std::size_t(c)] = clear ? 255 : p[c];
            }
        }
        quantizer.convertRow(bgr, row);
        // Row y is written to stored row height-1-y. With height 5, the top row lands at offset 4
        // * stride.
        std::uint8_t* out = image.data() + std::size_t(picture.height - 1 - y) * stride;
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t index = row[std::size_t(x)];
            if (alpha) {
                // A clear pixel always becomes 255, whatever the quantizer chose, so 255 stands
                // for clear only. An opaque pixel that quantized to 255 is moved to the nearest
                // other entry.
                if (picture.at(x, y)[3] < 128) {
                    index = 255;
                } else if (index == 255) {
                    index = lightest;
                }
            }
            out[x] = index;
        }
    }
    return image;
}

// ---- PNG --------------------------------------------------------------------------------

struct PngOptions {
    // Passed to png_set_IHDR as is, so it must be one of libpng's PNG_COLOR_TYPE_ values and suit
    // bitDepth.
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA; // RGB, RGB_ALPHA, GRAY, GRAY_ALPHA, PALETTE
    int bitDepth = 8;
    bool interlaced = false;
    // Palette pictures: a tRNS chunk giving the first entries' opacity.
    std::vector<png_byte> paletteOpacity;
};

inline void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Output goes to memory, so flushing has nothing to do.
inline void pngFlush(png_structp) {}

// Encodes `picture` (its colours must fit the colour type: greys for GRAY, at most
// 256 distinct colours for PALETTE). 16-bit depths repeat each byte (v * 257).
inline Bytes makePng(const Bgra& picture, const PngOptions& options = {}) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any error; the structs are freed and the failure becomes an
    // exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height),
                 options.bitDepth, options.colourType,
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<Bytes> rows;
    const bool hasAlpha = options.colourType & PNG_COLOR_MASK_ALPHA;
    // A colour type without the colour bit is grey, and the red byte is taken as the grey level.
    // The result is exact only when the picture's three channels are equal.
    const bool grey = !(options.colourType & PNG_COLOR_MASK_COLOR);
    for (int y = 0; y < picture.height; ++y) {
        Bytes row;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.at(x, y);
            // The palette is built in order of first appearance, and each pixel stores its
            // colour's position. The first pixel's colour is always index 0.
            if (options.colourType == PNG_COLOR_TYPE_PALETTE) {
                const png_color c{p[2], p[1], p[0]};
                auto found = std::find_if(palette.begin(), palette.end(), [&](const png_color& e) {
                    return e.red == c.red && e.green == c.green && e.blue == c.blue;
                });
                if (found == palette.end()) {
                    palette.push_back(c);
                    found = palette.end() - 1;
                }
                row.push_back(std::uint8_t(found - palette.begin()));
                continue;
            }
            std::vector<std::uint8_t> samples;
            if (grey) {
                samples.push_back(p[2]);
            } else {
                samples = {p[2], p[1], p[0]};
            }
            if (hasAlpha) {
                samples.push_back(p[3]);
            }
            for (std::uint8_t s : samples) {
                row.push_back(s);
                // The byte is written twice, so a sample of 0x80 becomes 0x8080.
                if (options.bitDepth == 16) {
                    row.push_back(s);
                }
            }
        }
        rows.push_back(row);
    }
    if (options.colourType == PNG_COLOR_TYPE_PALETTE) {
        // The palette is known only after every row is scanned, so PLTE and tRNS are set here,
        // before png_write_info writes the header chunks.
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (!options.paletteOpacity.empty()) {
            png_set_tRNS(png, info, options.paletteOpacity.data(),
                         int(options.paletteOpacity.size()), nullptr);
        }
    }
    png_write_info(png, info);
    // The pointers refer into `rows`, which must stay alive and unchanged until png_write_image
    // has returned.
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows) {
        pointers.push_back(row.data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---- GIF --------------------------------------------------------------------------------

struct GifFrame {
    // The frame's place and size on the screen, in pixels.
    int left = 0, top = 0, width = 0, height = 0;
    Bytes indices; // width x height, rows top first
    int delayCentiseconds = 10;
    // A palette index to treat as transparent, or -1 for none.
    int transparentIndex = -1; // -1: none
    int disposal = DISPOSAL_UNSPECIFIED;
    bool interlaced = false;
};

// Returns the full length, telling giflib that every byte was written.
inline int gifWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A GIF of a screen of width x height with one global colour table (its size is
// rounded up to a power of two with black entries).
inline Bytes makeGif(int width, int height, std::vector<GifColorType> colours,
                     const std::vector<GifFrame>& frames) {
    // The table size starts at 2 and doubles until it holds every colour: 1 colour gives 2, 3 give
    // 4 and 5 give 8. The extra entries are black.
    int size = 2;
    while (size < int(colours.size())) {
        size *= 2;
    }
    colours.resize(std::size_t(size), GifColorType{0, 0, 0});
    Bytes out;
    int error = 0;
    // `out` becomes the GIF's UserData, where gifWrite appends the encoded bytes.
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    // Marks the file as GIF89, the version that graphics control extensions belong to.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_ERROR) {
        throw std::runtime_error("GIF screen");
    }
    for (const GifFrame& f : frames) {
        // The fields fill in disposal, user input (off), delay and transparent index, in that
        // order.
        GraphicsControlBlock control{f.disposal, false, f.delayCentiseconds, f.transparentIndex};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        if (EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr) ==
            GIF_ERROR) {
            throw std::runtime_error("GIF frame");
        }
        // giflib writes the lines in the order given; interlaced frames want the
        // interlaced row order.
        std::vector<int> order;
        if (f.interlaced) {
            // The four interlace passes. A frame 10 rows high is written as rows 0, 8, 4, 2, 6, 1,
            // 3, 5, 7, 9.
            for (int pass = 0; pass < 4; ++pass) {
                const int start[] = {0, 4, 2, 1};
                const int step[] = {8, 8, 4, 2};
                for (int y = start[pass]; y < f.height; y += step[pass]) {
                    order.push_back(y);
                }
            }
        } else {
            for (int y = 0; y < f.height; ++y) {
                order.push_back(y);
            }
        }
        for (int y : order) {
            // Copies row y, width indices, out of the top-first index array.
            Bytes line(f.indices.begin() + std::ptrdiff_t(y) * f.width,
                       f.indices.begin() + std::ptrdiff_t(y + 1) * f.width);
            EGifPutLine(gif, line.data(), f.width);
        }
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return out;
}

// ---- WebP -------------------------------------------------------------------------------

inline Bytes makeWebpLossless(const Bgra& picture) {
    std::uint8_t* data = nullptr;
    // The stride is width*4 for packed BGRA. libwebp allocates the output, which is copied into
    // `out` and then released with WebPFree.
    const std::size_t size = WebPEncodeLosslessBGRA(picture.pixels.data(), picture.width,
                                                    picture.height, picture.width * 4, &data);
    Bytes out(data, data + size);
    WebPFree(data);
    return out;
}

// Quality runs from 0 to 100 and sets libwebp's lossy compression level.
inline Bytes makeWebpLossy(const Bgra& picture, float quality = 90) {
    std::uint8_t* data = nullptr;
    const std::size_t size = WebPEncodeBGRA(picture.pixels.data(), picture.width, picture.height,
                                            picture.width * 4, quality, &data);
    Bytes out(data, data + size);
    WebPFree(data);
    return out;
}

// A lossless animated WebP: frame i shown for durationsMs[i].
inline Bytes makeWebpAnimation(const std::vector<Bgra>& frames,
                               const std::vector<int>& durationsMs) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    // With mixed mode off, every frame is encoded with `config`, so every frame stays lossless.
    options.allow_mixed = 0;
    WebPAnimEncoder* encoder =
        WebPAnimEncoderNew(frames.front().width, frames.front().height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    // With exact set, RGB values under fully transparent pixels are kept instead of being altered
    // by the encoder.
    config.exact = 1;
    int timestamp = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = frames[i].width;
        picture.height = frames[i].height;
        WebPPictureImportBGRA(&picture, frames[i].pixels.data(), frames[i].width * 4);
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        // Frame i starts at the sum of the earlier durations. With durations {100, 50}, the frames
        // start at 0 and 100.
        timestamp += durationsMs[i];
    }
    // The final call with no picture ends the stream at the total time (150 in that example),
    // which gives the last frame its duration.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder, &data)) {
        WebPAnimEncoderDelete(encoder);
        throw std::runtime_error("WebP animation");
    }
    Bytes out(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return out;
}

// ---- HEIF -------------------------------------------------------------------------------

inline heif_error heifWrite(heif_context*, const void* data, size_t size, void* user) {
    auto* out = static_cast<Bytes*>(user);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
    // Reports success after appending each chunk to the Bytes passed as `user`.
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// A HEIC picture (HEVC, quality 90) of an opaque picture; empty when this libheif
// has no HEVC encoder.
inline Bytes makeHeic(const Bgra& picture) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code !=
        heif_error_Ok) {
        heif_context_free(context);
        return {};
    }
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* image = nullptr;
    heif_image_create(picture.width, picture.height, heif_colorspace_RGB,
                      heif_chroma_interleaved_RGB, &image);
    // One 8-bit interleaved RGB plane. Its stride may be wider than width*3, so pixels are placed
    // by stride.
    heif_image_add_plane(image, heif_channel_interleaved, picture.width, picture.height, 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.at(x, y);
            std::uint8_t* q = plane + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 3;
            // Reorders the picture's blue, green, red bytes to RGB; alpha is dropped.
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    }
    heif_context_encode_image(context, image, encoder, nullptr, nullptr);
    heif_encoder_release(encoder);
    heif_image_release(image);
    Bytes out;
    // The writer struct is version 1, with heifWrite as its write callback.
    heif_writer writer{1, heifWrite};
    heif_context_write(context, &writer, &out);
    heif_context_free(context);
    return out;
}

// The reference decode of a HEIC file: its primary picture as opaque BGRA.
inline Bgra decodeHeic(const Bytes& file) {
    heif_context* context = heif_context_alloc();
    // Reads without copying, so `file` must outlive `context`; the context is freed before this
    // function returns.
    heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr);
    heif_image_handle* handle = nullptr;
    heif_context_get_primary_image_handle(context, &handle);
    heif_image* image = nullptr;
    heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
    const int width = heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif_image_get_height(image, heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    Bgra out = makeBgra(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* q =
                plane + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 3;
            // q holds R, G, B, which matches setPixel's argument order. Alpha stays 255.
            setPixel(out, x, y, q[0], q[1], q[2]);
        }
    }
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return out;
}

// ---- Sounds -----------------------------------------------------------------------------

// A test tone: channel c is a sine of frequencies[c] Hz at amplitudes[c] of full scale.
struct Tone {
    int rate = 44100;
    int channels = 1;
    double seconds = 1.0;
    // Settings for channel 0 and channel 1; only the first `channels` entries are used, so at most
    // two channels.
    double frequencies[2] = {1000, 500};
    double amplitudes[2] = {0.5, 0.25};
};

inline std::vector<float> toneSamples(const Tone& tone) {
    // The frame count is seconds*rate rounded half away from zero: 1 second at 44100 gives 44100
    // frames, and 0.5 seconds at 11025 gives 5513.
    const std::size_t frames = std::size_t(std::lround(tone.seconds * tone.rate));
    std::vector<float> samples(frames * std::size_t(tone.channels));
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < tone.channels; ++c) {
            // Samples are interleaved, so channel c of frame i is at i*channels + c.
            samples[i * std::size_t(tone.channels) + std::size_t(c)] =
                float(tone.amplitudes[c] *
                      std::sin(2 * M_PI * tone.frequencies[c] * double(i) / tone.rate));
        }
    }
    return samples;
}

// Writes the tone with libsndfile in `format` (SF_FORMAT_... major | sub) to `path`.
inline bool writeTone(const std::string& path, int format, const Tone& tone) {
    SF_INFO info{};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        return false;
    }
    const std::vector<float> samples = toneSamples(tone);
    const sf_count_t frames = sf_count_t(samples.size()) / tone.channels;
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

// Root-mean-square level of channel `c` of 16-bit interleaved samples (little-endian
// bytes), over the frames from `first` to `last` (exclusive), in full-scale units.
inline double rmsLevel(const Bytes& bytes, int channels, int c, std::size_t first,
                       std::size_t last) {
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) {
        // Byte offset of the sample. For 2 channels, channel 1 of frame 3 starts at (3*2+1)*2 =
        // 14.
        const std::size_t at = (i * std::size_t(channels) + std::size_t(c)) * 2;
        // Joins two little-endian bytes and reinterprets them as signed. Bytes 0x00, 0x40 give
        // 16384, which divided by 32768 is 0.5.
        const double v =
            double(std::int16_t(std::uint16_t(bytes[at] | bytes[at + 1] << 8))) / 32768;
        sum += v * v;
    }
    // A sine of amplitude a has an RMS of a/√2, so the default 0.5 tone on channel 0 measures
    // about 0.354.
    return std::sqrt(sum / double(last - first));
}

inline double decibels(double ratio) {
    // Amplitude ratio to decibels: a ratio of 0.5 gives about -6.02 dB, and a ratio of 1 gives 0.
    return 20 * std::log10(ratio);
}

} // namespace modern
