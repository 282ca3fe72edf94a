#pragma once

// Small picture and sound files built in code for the import tests.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/byte_order.h"
#include "zinga32.h"

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

inline void put8(Bytes& out, unsigned v) {
    out.push_back(std::uint8_t(v));
}
inline void put16(Bytes& out, unsigned v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
inline void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(std::uint8_t(v >> (8 * i)));
    }
}
inline void putText(Bytes& out, const char* text) {
    while (*text) {
        out.push_back(std::uint8_t(*text++));
    }
}

// ---- BMP -------------------------------------------------------------------------------

struct BmpSpec {
    int bits = 8;
    int width = 0;
    int height = 0;   // as stored: negative for top-down rows
    bool os2 = false; // 12-byte core header
    std::uint32_t headerSize = 40;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::vector<Rgb> palette;
    // Rows top first: indices (bits <= 8) or blue, green, red triples (24 bits).
    std::vector<Bytes> rows;
};

inline Bytes makeBmp(const BmpSpec& spec) {
    const int rowsCount = spec.height < 0 ? -spec.height : spec.height;
    const std::uint32_t rowBytes = ((std::uint32_t(spec.width) * spec.bits + 31) / 32) * 4;
    const std::uint32_t headerSize = spec.os2 ? 12 : spec.headerSize;
    const std::uint32_t entrySize = spec.os2 ? 3 : 4;
    const std::uint32_t pixelOffset =
        14 + headerSize + std::uint32_t(spec.palette.size()) * entrySize;
    Bytes out;
    putText(out, "BM");
    put32(out, pixelOffset + rowBytes * std::uint32_t(rowsCount));
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, headerSize);
    if (spec.os2) {
        put16(out, unsigned(spec.width));
        put16(out, unsigned(spec.height));
        put16(out, 1);
        put16(out, unsigned(spec.bits));
    } else {
        put32(out, std::uint32_t(spec.width));
        put32(out, std::uint32_t(spec.height));
        put16(out, 1);
        put16(out, unsigned(spec.bits));
        put32(out, spec.compression);
        put32(out, rowBytes * std::uint32_t(rowsCount));
        put32(out, 2835);
        put32(out, 2835);
        put32(out, spec.colorsUsed);
        put32(out, 0);
        out.resize(14 + headerSize, 0);
    }
    for (const Rgb& c : spec.palette) {
        put8(out, c.b);
        put8(out, c.g);
        put8(out, c.r);
        if (!spec.os2) {
            put8(out, 0);
        }
    }
    // Stored bottom row first unless the height is negative.
    for (int i = 0; i < rowsCount; ++i) {
        const Bytes& row = spec.rows[std::size_t(spec.height < 0 ? i : rowsCount - 1 - i)];
        Bytes packed(rowBytes, 0);
        for (int x = 0; x < spec.width; ++x) {
            switch (spec.bits) {
            case 1:
                packed[std::size_t(x / 8)] |=
                    std::uint8_t((row[std::size_t(x)] & 1) << (7 - x % 8));
                break;
            case 4:
                packed[std::size_t(x / 2)] |=
                    std::uint8_t((row[std::size_t(x)] & 15) << (x % 2 ? 0 : 4));
                break;
            case 8: packed[std::size_t(x)] = row[std::size_t(x)]; break;
            default:
                for (int c = 0; c < 3; ++c) {
                    packed[std::size_t(3 * x + c)] = row[std::size_t(3 * x + c)];
                }
            }
        }
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

// ---- PCX -------------------------------------------------------------------------------

// Run-length codes a byte stream as PCX does: runs of equal bytes as (0xC0 | n, v),
// a single byte below 0xC0 as itself.
inline Bytes pcxEncode(const Bytes& raw) {
    Bytes out;
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t run = 1;
        while (i + run < raw.size() && raw[i + run] == raw[i] && run < 63) {
            ++run;
        }
        if (run == 1 && raw[i] < 0xC0) {
            out.push_back(raw[i]);
        } else {
            out.push_back(std::uint8_t(0xC0 | run));
            out.push_back(raw[i]);
        }
        i += run;
    }
    return out;
}

struct PcxSpec {
    int version = 5;
    int bitsPerPixel = 8;
    int planes = 1;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int bytesPerLine = 0;                    // 0: the smallest even length
    std::vector<Rgb> headerPalette;          // up to 16 entries at offset 16
    std::uint8_t header16 = 0, header19 = 0; // CGA background and selector bytes (version 2)
    bool trailingPalette = false;
    std::vector<Rgb> palette256;
    // Rows top first, one index per pixel.
    std::vector<Bytes> rows;
};

inline int pcxBytesPerLine(const PcxSpec& spec) {
    if (spec.bytesPerLine) {
        return spec.bytesPerLine;
    }
    const int pixels = spec.xMax - spec.xMin + 1;
    const int bytes = (pixels * spec.bitsPerPixel + 7) / 8;
    return bytes + (bytes & 1);
}

// The plane lines of all rows, unencoded.
inline Bytes pcxRawLines(const PcxSpec& spec) {
    const int bpl = pcxBytesPerLine(spec);
    Bytes raw;
    for (const Bytes& row : spec.rows) {
        for (int k = 0; k < spec.planes; ++k) {
            Bytes line(std::size_t(bpl), 0);
            for (std::size_t x = 0; x < row.size(); ++x) {
                const unsigned v = row[x];
                if (spec.bitsPerPixel == 8) {
                    line[x] = std::uint8_t(v);
                } else if (spec.bitsPerPixel == 1) {
                    line[x / 8] |= std::uint8_t(((v >> k) & 1) << (7 - x % 8));
                } else if (spec.bitsPerPixel == 2) {
                    line[x / 4] |= std::uint8_t((v & 3) << (6 - 2 * (x % 4)));
                } else {
                    line[x / 2] |= std::uint8_t((v & 15) << (x % 2 ? 0 : 4));
                }
            }
            raw.insert(raw.end(), line.begin(), line.end());
        }
    }
    return raw;
}

inline Bytes makePcxWithData(const PcxSpec& spec, const Bytes& coded) {
    Bytes out(128, 0);
    out[0] = 10;
    out[1] = std::uint8_t(spec.version);
    out[2] = 1;
    out[3] = std::uint8_t(spec.bitsPerPixel);
    engine::storeLE16(&out[4], std::uint16_t(spec.xMin));
    engine::storeLE16(&out[6], std::uint16_t(spec.yMin));
    engine::storeLE16(&out[8], std::uint16_t(spec.xMax));
    engine::storeLE16(&out[10], std::uint16_t(spec.yMax));
    for (std::size_t i = 0; i < spec.headerPalette.size() && i < 16; ++i) {
        out[16 + 3 * i] = spec.headerPalette[i].r;
        out[17 + 3 * i] = spec.headerPalette[i].g;
        out[18 + 3 * i] = spec.headerPalette[i].b;
    }
    if (spec.version == 2) {
        out[16] = spec.header16;
        out[19] = spec.header19;
    }
    out[65] = std::uint8_t(spec.planes);
    engine::storeLE16(&out[66], std::uint16_t(pcxBytesPerLine(spec)));
    out.insert(out.end(), coded.begin(), coded.end());
    if (spec.trailingPalette) {
        out.push_back(12);
        for (std::size_t i = 0; i < 256; ++i) {
            const Rgb c = i < spec.palette256.size() ? spec.palette256[i] : Rgb{};
            out.push_back(c.r);
            out.push_back(c.g);
            out.push_back(c.b);
        }
    }
    return out;
}

inline Bytes makePcx(const PcxSpec& spec) {
    return makePcxWithData(spec, pcxEncode(pcxRawLines(spec)));
}

// ---- TIFF ------------------------------------------------------------------------------

struct TiffEntry {
    std::uint16_t tag;
    std::uint16_t type; // 3 SHORT, 4 LONG
    std::vector<std::uint32_t> values;
};

// Little-endian TIFF: the header, the pixel data (strips laid one after the other)
// and one directory; StripOffsets (273) is filled in from `strips` unless given.
// Entries are written in the order given (sort them for a valid file).
inline Bytes makeTiff(std::vector<TiffEntry> entries, const std::vector<Bytes>& strips,
                      bool bigEndianMark = false, std::uint16_t stripOffsetType = 4) {
    Bytes out;
    putText(out, bigEndianMark ? "MM" : "II");
    put16(out, 42);
    put32(out, 0); // directory offset, set below
    std::vector<std::uint32_t> offsets;
    for (const Bytes& strip : strips) {
        offsets.push_back(std::uint32_t(out.size()));
        out.insert(out.end(), strip.begin(), strip.end());
    }
    for (TiffEntry& entry : entries) {
        if (entry.tag == 273 && entry.values.empty()) {
            entry.values = offsets;
            entry.type = stripOffsetType;
        }
    }
    // Lists that do not fit in an entry go before the directory.
    std::vector<std::uint32_t> listOffsets(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t size = entries[i].type == 3 ? 2 : 4;
        if (entries[i].values.size() * size > 4) {
            if (out.size() % 2) {
                out.push_back(0);
            }
            listOffsets[i] = std::uint32_t(out.size());
            for (std::uint32_t v : entries[i].values) {
                size == 2 ? put16(out, v) : put32(out, v);
            }
        }
    }
    if (out.size() % 2) {
        out.push_back(0);
    }
    engine::storeLE32(&out[4], std::uint32_t(out.size()));
    put16(out, unsigned(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TiffEntry& e = entries[i];
        put16(out, e.tag);
        put16(out, e.type);
        put32(out, std::uint32_t(e.values.size()));
        if (listOffsets[i]) {
            put32(out, listOffsets[i]);
        } else if (e.type == 3) {
            put16(out, e.values.size() > 0 ? e.values[0] : 0);
            put16(out, e.values.size() > 1 ? e.values[1] : 0);
        } else {
            put32(out, e.values.empty() ? 0 : e.values[0]);
        }
    }
    put32(out, 0);
    return out;
}

// PackBits as TIFF writers produce it (literal groups and repeat runs).
inline Bytes packBits(const Bytes& raw) {
    Bytes out;
    std::size_t i = 0;
    while (i < raw.size()) {
        std::size_t run = 1;
        while (i + run < raw.size() && raw[i + run] == raw[i] && run < 128) {
            ++run;
        }
        if (run >= 2) {
            out.push_back(std::uint8_t(257 - run));
            out.push_back(raw[i]);
            i += run;
            continue;
        }
        std::size_t start = i;
        while (i < raw.size() && i - start < 128 && !(i + 1 < raw.size() && raw[i + 1] == raw[i])) {
            ++i;
        }
        if (i == start) {
            ++i;
        }
        out.push_back(std::uint8_t(i - start - 1));
        out.insert(out.end(), raw.begin() + std::ptrdiff_t(start), raw.begin() + std::ptrdiff_t(i));
    }
    return out;
}

// ---- JPEG ------------------------------------------------------------------------------

// Compresses rows of red, green, blue (or grey) samples with libjpeg.
inline Bytes makeJpeg(int width, int height, int components, const Bytes& samples, int quality = 90,
                      J_COLOR_SPACE space = JCS_UNKNOWN) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space != JCS_UNKNOWN ? space : components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data()) + std::size_t(info.next_scanline) *
                                                                  std::size_t(width) *
                                                                  std::size_t(components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// What libjpeg alone decodes: rows top first, blue-green-red (colour) or grey.
inline std::vector<Bytes> decodeJpegReference(const Bytes& file) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    std::vector<Bytes> rows;
    Bytes row(std::size_t(info.output_width) * std::size_t(info.output_components));
    while (info.output_scanline < info.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&info, &p, 1);
        rows.push_back(row);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rows;
}

// ---- WAVE ------------------------------------------------------------------------------

struct RiffChunk {
    std::string id;
    Bytes body;
};

inline Bytes makeRiff(const char* form, const std::vector<RiffChunk>& chunks) {
    Bytes body;
    putText(body, form);
    for (const RiffChunk& chunk : chunks) {
        putText(body, chunk.id.c_str());
        put32(body, std::uint32_t(chunk.body.size()));
        body.insert(body.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() % 2) {
            body.push_back(0);
        }
    }
    Bytes out;
    putText(out, "RIFF");
    put32(out, std::uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes pcmFormat(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits,
                       bool extended = false) {
    Bytes f;
    put16(f, tag);
    put16(f, channels);
    put32(f, rate);
    put32(f, rate * channels * bits / 8);
    put16(f, channels * bits / 8);
    put16(f, bits);
    if (extended) {
        put16(f, 0);
    }
    return f;
}

// ---- Expected pictures -------------------------------------------------------------------

// The result an import must give: each row (blue-green-red, delivered in `order`, a
// list of row numbers counted from the top) run through a fresh engine quantizer and
// stored bottom-up with rows padded to 4 bytes.
inline Bytes expectedPicture(int width, int height, const std::vector<Bytes>& bgrRowsTopFirst,
                             const std::vector<int>& order) {
    const std::size_t stride = (std::size_t(width) + 3) & ~std::size_t(3);
    Bytes image(stride * std::size_t(height), 0);
    EfxQuantizer* quantizer = EfxOpenMedian(nullptr, 256, 0);
    for (int row : order) {
        EfxQuantizeDither(quantizer, image.data() + std::size_t(height - 1 - row) * stride, width,
                          bgrRowsTopFirst[std::size_t(row)].data());
    }
    EfxCloseMedian(quantizer);
    return image;
}

inline std::vector<int> topDown(int height) {
    std::vector<int> order;
    for (int i = 0; i < height; ++i) {
        order.push_back(i);
    }
    return order;
}

inline std::vector<int> bottomUp(int height) {
    std::vector<int> order;
    for (int i = height - 1; i >= 0; --i) {
        order.push_back(i);
    }
    return order;
}

// Index rows to blue-green-red rows through a palette.
inline std::vector<Bytes> throughPalette(const std::vector<Bytes>& rows,
                                         const std::vector<Rgb>& palette) {
    std::vector<Bytes> out;
    for (const Bytes& row : rows) {
        Bytes bgr;
        for (std::uint8_t index : row) {
            const Rgb c = index < palette.size() ? palette[index] : Rgb{};
            bgr.push_back(c.b);
            bgr.push_back(c.g);
            bgr.push_back(c.r);
        }
        out.push_back(bgr);
    }
    return out;
}

} // namespace fixtures
