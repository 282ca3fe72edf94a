/*
 * Exercises the classic picture decoders (BMP, PCX, TIFF and JPEG) at two levels.
 * zipict::decodePicture is given files that the fixtures build in memory, and its output must
 * equal expectedPicture, which runs the quantizer over the same rows in the order each format
 * delivers them. Each good file is also cut to every prefix and has single bytes flipped, and each
 * such decode must give a whole picture or fail with a reason and no pixels. A table of refused
 * files checks the exact ImportError for each one, and the last group loads real files through
 * EfxLoadBitmap to check the added object, the endings accepted and that failures add nothing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "core/engine_document.h"
#include "core/four_cc.h"
#include "fixtures.h"
#include "picture_import.h"
#include "zipict32.h"

namespace {

using namespace fixtures;
using zipict::DecodedPicture;
using zipict::ImportError;
using zipict::MemorySource;
using zipict::PictureFormat;

// ---- helpers ------------------------------------------------------------------------------

std::vector<Bytes> indexRows(int width, int height, int colours, int seed = 0) {
    // Row y holds (3x + 5y + seed) mod colours. For example x = 2, y = 1, seed 0 with 16 colours
    // gives 11, so neighbouring pixels and rows differ and every index below colours can occur.
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            row.push_back(std::uint8_t((x * 3 + y * 5 + seed) % colours));
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<Bytes> bgrRows(int width, int height) {
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            // Each pixel is pushed as blue, green, red. The casts wrap modulo 256; for example x =
            // 7 in row 0 gives blue 280 - 256 = 24.
            row.push_back(std::uint8_t(40 * x + 7 * y)); // blue
            row.push_back(std::uint8_t(200 - 30 * y));   // green
            row.push_back(std::uint8_t(90 + 50 * x));    // red
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<Rgb> somePalette(int count) {
    std::vector<Rgb> palette;
    for (int i = 0; i < count; ++i) {
        // Components wrap modulo 256, so entry 7, for example, is (14, 128, 164).
        palette.push_back(
            {std::uint8_t(i * 37 + 11), std::uint8_t(i * 91 + 3), std::uint8_t(255 - i * 13)});
    }
    return palette;
}

std::vector<Rgb> greyRamp(int count, bool whiteIsZero = false, bool integerStep = true) {
    std::vector<Rgb> palette;
    // The step is rounded down, so count 8 gives 36 and the integer ramp ends at 252, not 255.
    // With integerStep false the value i × 255 / (count - 1) is used, which does reach 255.
    const int step = 255 / (count - 1);
    for (int i = 0; i < count; ++i) {
        int grey = integerStep ? i * step : i * 255 / (count - 1);
        if (whiteIsZero) {
            // The white-is-zero ramp counts down from 255 with the same step, for example 255,
            // 219, ... 3 for eight entries, and it ignores integerStep.
            grey = 255 - i * step;
        }
        palette.push_back({std::uint8_t(grey), std::uint8_t(grey), std::uint8_t(grey)});
    }
    return palette;
}

// Sixteen default colours that the PCX cases pick from when a file's own palette is not used: the
// CGA cases and the version 3 case.
constexpr Rgb kAdapter[16] = {
    {0, 0, 0},          {0, 0, 0xA8},       {0, 0xA8, 0},       {0, 0xA8, 0xA8},
    {0xA8, 0, 0},       {0xA8, 0, 0xA8},    {0xA8, 0x54, 0},    {0xA8, 0xA8, 0xA8},
    {0x54, 0x54, 0x54}, {0x54, 0x54, 0xFC}, {0x54, 0xFC, 0x54}, {0x54, 0xFC, 0xFC},
    {0xFC, 0x54, 0x54}, {0xFC, 0x54, 0xFC}, {0xFC, 0xFC, 0x54}, {0xFC, 0xFC, 0xFC},
};

zipict::ImportStatus decode(PictureFormat format, const Bytes& file, DecodedPicture& out) {
    MemorySource source(file);
    // MemorySource reads from the given bytes; every test here passes nullptr as the third
    // argument.
    return zipict::decodePicture(format, source, nullptr, out);
}

// Packs values of `bits` bits, most significant end first, each row on a byte boundary.
Bytes packRows(const std::vector<std::vector<std::uint32_t>>& rows, int bits,
               bool lsbFirst = false) {
    Bytes out;
    for (const auto& row : rows) {
        // acc collects bits from bit 7 downward, or from bit 0 upward with lsbFirst, and is
        // flushed after every eight bits.
        std::uint32_t acc = 0;
        int filled = 0;
        Bytes bytes;
        for (std::uint32_t value : row) {
            for (int b = 0; b < bits; ++b) {
                const std::uint32_t bit =
                    lsbFirst ? (value >> b) & 1 : (value >> (bits - 1 - b)) & 1;
                acc |= lsbFirst ? bit << filled : bit << (7 - filled);
                if (++filled == 8) {
                    bytes.push_back(std::uint8_t(acc));
                    acc = 0;
                    filled = 0;
                }
            }
        }
        // A partly filled last byte is kept with its unused bits zero, which pads each row to a
        // whole byte. For example, two 3-bit values 5 and 2 give 101 010 00, the single byte 0xA8.
        if (filled) {
            bytes.push_back(std::uint8_t(acc));
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::vector<std::vector<std::uint32_t>> toValues(const std::vector<Bytes>& rows) {
    std::vector<std::vector<std::uint32_t>> out;
    for (const Bytes& row : rows) {
        // Widens each byte to a 32-bit value so that byte rows can be passed to packRows.
        out.emplace_back(row.begin(), row.end());
    }
    return out;
}

std::vector<TiffEntry> tiffEntries(int width, int height, std::vector<TiffEntry> extra) {
    // Width (tag 256) is written as a LONG and height (257) as a SHORT; the strip-offsets entry
    // (273) is given no values here.
    std::vector<TiffEntry> entries = {
        {256, 4, {std::uint32_t(width)}}, {257, 3, {std::uint32_t(height)}}, {273, 4, {}}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    // Entries are sorted by tag because a TIFF directory lists its tags in ascending order.
    std::sort(entries.begin(), entries.end(),
              [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    return entries;
}

// ---- decoded pictures ----------------------------------------------------------------------

struct PictureCase {
    std::string name;
    PictureFormat format;
    Bytes file;
    int width;
    int height;
    std::vector<Bytes> bgrTopFirst; // what the rows mean, top row first
    std::vector<int> order;         // rows in the order the format delivers them
};

// Builds every good file once. Each name becomes the parameter's name in the test name, so names
// must be unique and valid identifiers.
std::vector<PictureCase> pictureCases() {
    std::vector<PictureCase> cases;
    const auto add = [&](std::string name, PictureFormat format, Bytes file, int w, int h,
                         std::vector<Bytes> bgr, std::vector<int> order) {
        cases.push_back(
            {std::move(name), format, std::move(file), w, h, std::move(bgr), std::move(order)});
    };

    // BMP: bottom row first unless the height is negative.
    {
        const std::vector<Rgb> bw = {{0, 0, 0}, {255, 255, 255}};
        auto rows = indexRows(9, 3, 2);
        // Nine 1-bit pixels need more than one byte, so each row ends partway through its second
        // byte and must still be padded.
        add("bmp_1bit", PictureFormat::Bmp,
            makeBmp({.bits = 1, .width = 9, .height = 3, .palette = bw, .rows = rows}), 9, 3,
            throughPalette(rows, bw), bottomUp(3));
    }
    {
        auto palette = somePalette(16);
        auto rows = indexRows(7, 4, 16);
        add("bmp_4bit", PictureFormat::Bmp,
            makeBmp({.bits = 4, .width = 7, .height = 4, .palette = palette, .rows = rows}), 7, 4,
            throughPalette(rows, palette), bottomUp(4));
    }
    {
        auto palette = somePalette(256);
        auto rows = indexRows(5, 3, 256, 100);
        add("bmp_8bit_width5", PictureFormat::Bmp,
            makeBmp({.bits = 8, .width = 5, .height = 3, .palette = palette, .rows = rows}), 5, 3,
            throughPalette(rows, palette), bottomUp(3));
    }
    {
        auto palette = somePalette(3);
        auto rows = indexRows(6, 2, 3);
        // colorsUsed 3 makes the palette shorter than the 256 entries that 8 bits allow.
        add("bmp_8bit_colours_used", PictureFormat::Bmp,
            makeBmp({.bits = 8,
                     .width = 6,
                     .height = 2,
                     .colorsUsed = 3,
                     .palette = palette,
                     .rows = rows}),
            6, 2, throughPalette(rows, palette), bottomUp(2));
    }
    {
        auto rows = bgrRows(3, 2);
        // Width 3 at 24 bits gives 9-byte rows, which need padding to a multiple of four.
        add("bmp_24bit_width3", PictureFormat::Bmp,
            makeBmp({.bits = 24, .width = 3, .height = 2, .rows = rows}), 3, 2, rows, bottomUp(2));
    }
    {
        auto palette = somePalette(2);
        auto rows = indexRows(10, 3, 2);
        // os2 selects the OS/2 form of the BMP header, for both paletted and 24-bit pictures.
        add("bmp_os2_1bit", PictureFormat::Bmp,
            makeBmp({.bits = 1,
                     .width = 10,
                     .height = 3,
                     .os2 = true,
                     .palette = palette,
                     .rows = rows}),
            10, 3, throughPalette(rows, palette), bottomUp(3));
    }
    {
        auto palette = somePalette(256);
        auto rows = indexRows(4, 3, 256, 7);
        add("bmp_os2_8bit", PictureFormat::Bmp,
            makeBmp({.bits = 8,
                     .width = 4,
                     .height = 3,
                     .os2 = true,
                     .palette = palette,
                     .rows = rows}),
            4, 3, throughPalette(rows, palette), bottomUp(3));
    }
    {
        auto rows = bgrRows(5, 2);
        add("bmp_os2_24bit", PictureFormat::Bmp,
            makeBmp({.bits = 24, .width = 5, .height = 2, .os2 = true, .rows = rows}), 5, 2, rows,
            bottomUp(2));
    }
    {
        auto palette = somePalette(256);
        auto rows = indexRows(6, 3, 256, 3);
        // A negative height marks a top-down BMP, so the rows arrive in topDown order.
        add("bmp_top_down", PictureFormat::Bmp,
            makeBmp({.bits = 8, .width = 6, .height = -3, .palette = palette, .rows = rows}), 6, 3,
            throughPalette(rows, palette), topDown(3));
    }
    {
        auto rows = bgrRows(4, 3);
        // headerSize 124 writes the larger header, so the decoder must find the pixel data after
        // it.
        add("bmp_v5_header", PictureFormat::Bmp,
            makeBmp({.bits = 24, .width = 4, .height = 3, .headerSize = 124, .rows = rows}), 4, 3,
            rows, bottomUp(3));
    }

    // PCX: top row first.
    {
        auto palette = somePalette(256);
        auto rows = indexRows(5, 3, 256, 9);
        add("pcx_8bit_palette", PictureFormat::Pcx,
            makePcx({.xMax = 4,
                     .yMax = 2,
                     .trailingPalette = true,
                     .palette256 = palette,
                     .rows = rows}),
            5, 3, throughPalette(rows, palette), topDown(3));
    }
    {
        auto rows = indexRows(5, 3, 256, 9);
        // Without a trailing palette, an 8-bit PCX falls back to a 256-level grey ramp.
        add("pcx_8bit_without_marker_is_grey", PictureFormat::Pcx,
            makePcx({.xMax = 4, .yMax = 2, .rows = rows}), 5, 3,
            throughPalette(rows, greyRamp(256)), topDown(3));
    }
    {
        const std::vector<Rgb> palette = {{10, 20, 30}, {250, 240, 230}};
        auto rows = indexRows(11, 2, 2);
        add("pcx_1bit", PictureFormat::Pcx,
            makePcx(
                {.bitsPerPixel = 1, .xMax = 10, .yMax = 1, .headerPalette = palette, .rows = rows}),
            11, 2, throughPalette(rows, palette), topDown(2));
    }
    {
        auto palette = somePalette(16);
        auto rows = indexRows(9, 3, 16);
        // Four one-bit planes combine into a 4-bit index per pixel, which is looked up in the
        // 16-entry header palette.
        add("pcx_ega_4_planes", PictureFormat::Pcx,
            makePcx({.bitsPerPixel = 1,
                     .planes = 4,
                     .xMax = 8,
                     .yMax = 2,
                     .headerPalette = palette,
                     .rows = rows}),
            9, 3, throughPalette(rows, palette), topDown(3));
    }
    {
        auto palette = somePalette(8);
        auto rows = indexRows(9, 2, 8);
        // Three one-bit planes give 3-bit indices into an eight-entry palette.
        add("pcx_3_planes", PictureFormat::Pcx,
            makePcx({.bitsPerPixel = 1,
                     .planes = 3,
                     .xMax = 8,
                     .yMax = 1,
                     .headerPalette = palette,
                     .rows = rows}),
            9, 2, throughPalette(rows, palette), topDown(2));
    }
    {
        auto palette = somePalette(16);
        auto rows = indexRows(5, 2, 16);
        add("pcx_4bit", PictureFormat::Pcx,
            makePcx(
                {.bitsPerPixel = 4, .xMax = 4, .yMax = 1, .headerPalette = palette, .rows = rows}),
            5, 2, throughPalette(rows, palette), topDown(2));
    }
    {
        // Version 2: background colour 1 (byte 16 >> 4), selector 0x40: colours 3, 5, 7.
        const std::vector<Rgb> palette = {kAdapter[1], kAdapter[3], kAdapter[5], kAdapter[7]};
        auto rows = indexRows(6, 2, 4);
        add("pcx_cga_version2", PictureFormat::Pcx,
            makePcx({.version = 2,
                     .bitsPerPixel = 2,
                     .xMax = 5,
                     .yMax = 1,
                     .header16 = 0x10,
                     .header19 = 0x40,
                     .rows = rows}),
            6, 2, throughPalette(rows, palette), topDown(2));
    }
    {
        // Other versions: background 0, selector 0xC0: colours 11, 13, 15.
        const std::vector<Rgb> palette = {kAdapter[0], kAdapter[11], kAdapter[13], kAdapter[15]};
        auto rows = indexRows(6, 2, 4);
        add("pcx_cga_default", PictureFormat::Pcx,
            makePcx({.bitsPerPixel = 2, .xMax = 5, .yMax = 1, .rows = rows}), 6, 2,
            throughPalette(rows, palette), topDown(2));
    }
    {
        auto palette = somePalette(256);
        auto rows = indexRows(9, 2, 256, 1);
        // Eight one-bit planes build a full byte index, which is looked up in the trailing
        // 256-entry palette.
        add("pcx_1bit_8_planes", PictureFormat::Pcx,
            makePcx({.bitsPerPixel = 1,
                     .planes = 8,
                     .xMax = 8,
                     .yMax = 1,
                     .trailingPalette = true,
                     .palette256 = palette,
                     .rows = rows}),
            9, 2, throughPalette(rows, palette), topDown(2));
    }
    {
        const std::vector<Rgb> palette(kAdapter, kAdapter + 16);
        auto rows = indexRows(5, 2, 16);
        // In version 3 the header palette is not used and the default table is, which is why
        // somePalette(16) is written but kAdapter colours are expected.
        add("pcx_version3_default_colours", PictureFormat::Pcx,
            makePcx({.version = 3,
                     .bitsPerPixel = 4,
                     .xMax = 4,
                     .yMax = 1,
                     .headerPalette = somePalette(16),
                     .rows = rows}),
            5, 2, throughPalette(rows, palette), topDown(2));
    }
    {
        // Rows from Ymin: the rows above stay index 0.
        auto palette = somePalette(256);
        auto rows = indexRows(4, 3, 256, 5);
        PcxSpec spec{.yMin = 1,
                     .xMax = 3,
                     .yMax = 2,
                     .trailingPalette = true,
                     .palette256 = palette,
                     .rows = {rows[1], rows[2]}};
        // Only rows 1 and 2 are in the file, so the order lists just those two.
        add("pcx_window_from_row_1", PictureFormat::Pcx, makePcx(spec), 4, 3,
            throughPalette(rows, palette), {1, 2});
    }
    {
        // 0xC0 repeats its value once; 0xC3 then runs on into the next row.
        PcxSpec spec{.xMax = 1, .yMax = 1, .bytesPerLine = 2};
        // Row 0 gets a 5 from the first run and a 9 from the second run; the other two 9s of that
        // run fill row 1, giving rows {5, 9} and {9, 9}.
        add("pcx_runs_cross_rows", PictureFormat::Pcx,
            makePcxWithData(spec, {0xC0, 0x05, 0xC3, 0x09}), 2, 2,
            throughPalette({{5, 9}, {9, 9}}, greyRamp(256)), topDown(2));
    }

    // TIFF: top row first.
    {
        auto rows = indexRows(10, 2, 2);
        // No bits-per-sample entry is given, so TIFF's default of one bit applies; photometric 0
        // makes index 0 white.
        add("tiff_bilevel_white_is_zero", PictureFormat::Tiff,
            makeTiff(tiffEntries(10, 2, {{262, 3, {0}}}), {packRows(toValues(rows), 1)}), 10, 2,
            throughPalette(rows, {{255, 255, 255}, {0, 0, 0}}), topDown(2));
    }
    {
        auto rows = indexRows(10, 2, 2);
        add("tiff_bilevel_black_is_zero", PictureFormat::Tiff,
            makeTiff(tiffEntries(10, 2, {{258, 3, {1}}, {262, 3, {1}}}),
                     {packRows(toValues(rows), 1)}),
            10, 2, throughPalette(rows, {{0, 0, 0}, {255, 255, 255}}), topDown(2));
    }
    {
        auto rows = indexRows(10, 2, 2);
        // Fill order 2 stores each byte's pixels from the lowest bit up, which packRows produces
        // with lsbFirst.
        add("tiff_fill_order_2", PictureFormat::Tiff,
            makeTiff(tiffEntries(10, 2, {{262, 3, {1}}, {266, 3, {2}}}),
                     {packRows(toValues(rows), 1, true)}),
            10, 2, throughPalette(rows, {{0, 0, 0}, {255, 255, 255}}), topDown(2));
    }
    {
        auto rows = indexRows(5, 3, 8);
        // Three-bit grey with photometric 0 is read against a descending ramp, where 0 is white.
        add("tiff_grey_3bit_white_is_zero", PictureFormat::Tiff,
            makeTiff(tiffEntries(5, 3, {{258, 3, {3}}, {262, 3, {0}}}),
                     {packRows(toValues(rows), 3)}),
            5, 3, throughPalette(rows, greyRamp(8, true)), topDown(3));
    }
    {
        auto rows = indexRows(5, 3, 16);
        add("tiff_grey_4bit", PictureFormat::Tiff,
            makeTiff(tiffEntries(5, 3, {{258, 3, {4}}, {262, 3, {1}}}),
                     {packRows(toValues(rows), 4)}),
            5, 3, throughPalette(rows, greyRamp(16)), topDown(3));
    }
    {
        auto rows = indexRows(7, 3, 256, 40);
        // Compression 32773 is PackBits; the packed strip must unpack to the same 8-bit rows.
        add("tiff_grey_8bit_packbits", PictureFormat::Tiff,
            makeTiff(tiffEntries(7, 3, {{258, 3, {8}}, {259, 3, {32773}}, {262, 3, {1}}}),
                     {packBits(packRows(toValues(rows), 8))}),
            7, 3, throughPalette(rows, greyRamp(256)), topDown(3));
    }
    {
        auto rows = indexRows(7, 3, 256, 40);
        // With no photometric entry, the picture is read as grey with 0 as black.
        add("tiff_no_photometric_is_grey", PictureFormat::Tiff,
            makeTiff(tiffEntries(7, 3, {{258, 3, {8}}}), {packRows(toValues(rows), 8)}), 7, 3,
            throughPalette(rows, greyRamp(256)), topDown(3));
    }
    {
        auto rows = indexRows(6, 2, 4);
        // A TIFF colour map for 2-bit indices has 3 × 4 entries: all reds, then all greens, then
        // all blues.
        std::vector<std::uint32_t> map(12);
        const std::vector<Rgb> palette = {
            {0x12, 0x34, 0x56}, {0xFF, 0, 0x80}, {1, 2, 3}, {200, 100, 50}};
        for (int i = 0; i < 4; ++i) {
            // Each 16-bit map value holds the palette colour in its high byte and a varying low
            // byte (0x7F, 0 or 0xFF), so only the high byte may reach the result.
            map[std::size_t(i)] = std::uint32_t(palette[std::size_t(i)].r << 8 | 0x7F);
            map[std::size_t(4 + i)] = std::uint32_t(palette[std::size_t(i)].g << 8);
            map[std::size_t(8 + i)] = std::uint32_t(palette[std::size_t(i)].b << 8 | 0xFF);
        }
        add("tiff_palette_2bit", PictureFormat::Tiff,
            makeTiff(tiffEntries(6, 2, {{258, 3, {2}}, {262, 3, {3}}, {320, 3, map}}),
                     {packRows(toValues(rows), 2)}),
            6, 2, throughPalette(rows, palette), topDown(2));
    }
    {
        // RGB in strips of one row, written as red, green, blue samples.
        auto rows = bgrRows(4, 3);
        std::vector<Bytes> strips;
        for (const Bytes& bgr : rows) {
            Bytes rgb;
            for (std::size_t x = 0; x < bgr.size(); x += 3) {
                rgb.insert(rgb.end(), {bgr[x + 2], bgr[x + 1], bgr[x]});
            }
            strips.push_back(rgb);
        }
        // Three samples per pixel and one row per strip give three strips, one for each row.
        add("tiff_rgb_strips", PictureFormat::Tiff,
            makeTiff(tiffEntries(
                         4, 3, {{258, 3, {8, 8, 8}}, {262, 3, {2}}, {277, 3, {3}}, {278, 3, {1}}}),
                     strips),
            4, 3, rows, topDown(3));
    }
    {
        // RGBA in one PackBits strip whose runs cross rows; the fourth sample is dropped.
        auto rows = bgrRows(3, 2);
        Bytes rgba;
        for (const Bytes& bgr : rows) {
            for (std::size_t x = 0; x < bgr.size(); x += 3) {
                // Pixels are written as red, green, blue and a fourth sample of 0x77, which the
                // decode must skip.
                rgba.insert(rgba.end(), {bgr[x + 2], bgr[x + 1], bgr[x], 0x77});
            }
        }
        rgba.insert(rgba.end() - 4, {}); // keep as is
        add("tiff_rgba_packbits", PictureFormat::Tiff,
            makeTiff(tiffEntries(
                         3, 2,
                         {{258, 3, {8, 8, 8, 8}}, {259, 3, {32773}}, {262, 3, {2}}, {277, 3, {4}}}),
                     {packBits(rgba)}),
            3, 2, rows, topDown(2));
    }
    {
        // Three 2-bit samples (6 bits): each value split into red, green, blue, scaled.
        std::vector<std::vector<std::uint32_t>> values = {{0x00, 0x3F, 0x24, 0x1B},
                                                          {0x30, 0x0C, 0x03, 0x15}};
        std::vector<Bytes> rows;
        for (const auto& row : values) {
            Bytes bgr;
            for (std::uint32_t v : row) {
                // Each 2-bit sample 0..3 scales by 85 to 0, 85, 170 or 255. For example 0x24, bits
                // 10 01 00, gives red 170, green 85 and blue 0, pushed as blue, green, red.
                bgr.push_back(std::uint8_t((v & 3) * 85));
                bgr.push_back(std::uint8_t(((v >> 2) & 3) * 85));
                bgr.push_back(std::uint8_t((v >> 4) * 85));
            }
            rows.push_back(bgr);
        }
        add("tiff_rgb_2bit_samples", PictureFormat::Tiff,
            makeTiff(tiffEntries(4, 2, {{258, 3, {2, 2, 2}}, {262, 3, {2}}, {277, 3, {3}}}),
                     {packRows(values, 6)}),
            4, 2, rows, topDown(2));
    }
    return cases;
}

// What any decode must leave: on success a whole picture of the size it reports, with
// 4-byte aligned rows; on failure no pixels and a reason.
void expectWholeOrNothing(const zipict::ImportStatus& status, const DecodedPicture& picture,
                          const std::string& what) {
    if (status.ok()) {
        EXPECT_GT(picture.width, 0) << what;
        EXPECT_GT(picture.height, 0) << what;
        // Rows hold one byte per pixel, rounded up to a multiple of four; for example width 5
        // gives a stride of 8.
        EXPECT_EQ(picture.stride, std::size_t((picture.width + 3) / 4 * 4)) << what;
        EXPECT_EQ(picture.pixels.size(), picture.stride * picture.height) << what;
    } else {
        // A failed decode must leave no pixels at all, not a partial picture.
        EXPECT_TRUE(picture.pixels.empty()) << what;
        EXPECT_FALSE(status.detail.empty()) << what;
    }
}

class PictureDecoding : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureDecoding, MatchesTheQuantizerOnTheSameRows) {
    const PictureCase& c = GetParam();
    DecodedPicture picture;
    const zipict::ImportStatus status = decode(c.format, c.file, picture);
    ASSERT_TRUE(status.ok()) << status.detail;
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_EQ(picture.stride, std::size_t((c.width + 3) / 4 * 4));
    // expectedPicture runs the same rows through the quantizer in the case's row order, so any
    // error in reading pixels or ordering rows shows up here.
    EXPECT_EQ(picture.pixels, expectedPicture(c.width, c.height, c.bgrTopFirst, c.order));
}

// Every prefix of a good file, and the file with single bytes changed, decodes to a
// whole picture or fails with a reason and no pixels (the sanitizer builds also check
// that no byte outside the input is read).
TEST_P(PictureDecoding, TruncatedAndCorruptVariantsFailCleanly) {
    const PictureCase& c = GetParam();
    // Every length from 0 up to one byte short of the file is tried, so each header field and each
    // data byte gets its turn as the last byte read.
    for (std::size_t length = 0; length < c.file.size(); ++length) {
        Bytes cut(c.file.begin(), c.file.begin() + std::ptrdiff_t(length));
        DecodedPicture picture;
        const zipict::ImportStatus status = decode(c.format, cut, picture);
        expectWholeOrNothing(status, picture, "first " + std::to_string(length) + " bytes");
    }
    for (std::size_t at = 0; at < c.file.size(); at += 3) {
        Bytes bad = c.file;
        // XOR with 0xA5 changes four bits of every third byte. Such a file may still decode, but
        // only to a whole picture.
        bad[at] ^= 0xA5;
        DecodedPicture picture;
        const zipict::ImportStatus status = decode(c.format, bad, picture);
        expectWholeOrNothing(status, picture, "byte " + std::to_string(at) + " changed");
    }
}

// Each case's name becomes the parameter's name in the full test name.
INSTANTIATE_TEST_SUITE_P(Formats, PictureDecoding, testing::ValuesIn(pictureCases()),
                         [](const auto& param) { return param.param.name; });

TEST(PictureDecoding, OneBitBitmapSetBitsAreWhite) {
    const std::vector<Rgb> bw = {{0, 0, 0}, {255, 255, 255}};
    // Eight pixels at 1 bit fill exactly one byte, and width 8 needs no padding.
    const Bytes file = makeBmp(
        {.bits = 1, .width = 8, .height = 1, .palette = bw, .rows = {{1, 0, 1, 1, 0, 0, 1, 0}}});
    DecodedPicture picture;
    ASSERT_TRUE(decode(PictureFormat::Bmp, file, picture).ok());
    // Index 1 (white) decodes to 255 and index 0 (black) to 0.
    EXPECT_EQ(picture.pixels, (Bytes{255, 0, 255, 255, 0, 0, 255, 0}));
}

TEST(PictureDecoding, TopDownFormatsStoreTheirFirstRowLast) {
    // A PCX whose first row is white and second black: the first stored row is black.
    PcxSpec spec{.xMax = 2,
                 .yMax = 1,
                 .trailingPalette = true,
                 .palette256 = {{0, 0, 0}, {255, 255, 255}},
                 .rows = {{1, 1, 1}, {0, 0, 0}}};
    DecodedPicture picture;
    ASSERT_TRUE(decode(PictureFormat::Pcx, makePcx(spec), picture).ok());
    // Width 3 pads each row to 4 bytes with a 0. The black row (0, 0, 0, pad) is stored first and
    // the white row (255, 255, 255, pad) second.
    EXPECT_EQ(picture.pixels, (Bytes{0, 0, 0, 0, 255, 255, 255, 0}));
}

// ---- JPEG ------------------------------------------------------------------------------------

Bytes photoLike(int width, int height, int components) {
    Bytes samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) {
                // Each component mixes x, y and their product modulo 17, giving the JPEG encoder
                // detail to compress instead of flat areas.
                samples.push_back(
                    std::uint8_t((x * (c + 2) * 7 + y * (5 - c) * 3 + (x * y) % 17) & 0xFF));
            }
        }
    }
    return samples;
}

TEST(JpegDecoding, ColourRowsAreBlueGreenRedTopFirst) {
    const Bytes file = makeJpeg(37, 21, 3, photoLike(37, 21, 3));
    DecodedPicture picture;
    const zipict::ImportStatus status = decode(PictureFormat::Jpeg, file, picture);
    ASSERT_TRUE(status.ok()) << status.detail;
    EXPECT_EQ(picture.width, 37);
    EXPECT_EQ(picture.height, 21);
    // The reference decode supplies the expected colours, because lossy compression changes them
    // from the samples written.
    EXPECT_EQ(picture.pixels, expectedPicture(37, 21, decodeJpegReference(file), topDown(21)));
}

TEST(JpegDecoding, GreyPicturesUseAGreyRamp) {
    const Bytes file = makeJpeg(19, 9, 1, photoLike(19, 9, 1));
    std::vector<Bytes> grey = decodeJpegReference(file);
    std::vector<Bytes> bgr;
    for (const Bytes& row : grey) {
        Bytes out;
        for (std::uint8_t g : row) {
            // Grey samples become three equal blue, green and red bytes, so they go through the
            // same quantizer path as colour.
            out.insert(out.end(), {g, g, g});
        }
        bgr.push_back(out);
    }
    DecodedPicture picture;
    ASSERT_TRUE(decode(PictureFormat::Jpeg, file, picture).ok());
    EXPECT_EQ(picture.pixels, expectedPicture(19, 9, bgr, topDown(9)));
}

TEST(JpegDecoding, ProgressHookIsCalled) {
    const Bytes file = makeJpeg(64, 64, 3, photoLike(64, 64, 3));
    struct Seen {
        int calls = 0;
        long lastTotal = 0;
    } seen;
    // The captureless lambda converts to a plain function pointer, and the hook is global; seen is
    // passed as the context and cast back on each call.
    EfxSetImportProgressHook(
        [](void* context, long, long total) {
            auto* s = static_cast<Seen*>(context);
            ++s->calls;
            s->lastTotal = total;
        },
        &seen);
    DecodedPicture picture;
    const bool ok = decode(PictureFormat::Jpeg, file, picture).ok();
    // The hook is cleared before the checks, so no later decode can call into this test's stack
    // object after it is gone.
    EfxSetImportProgressHook(nullptr, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_GT(seen.calls, 0);
    EXPECT_GT(seen.lastTotal, 0);
}

TEST(JpegDecoding, DamagedFilesAreRefused) {
    const Bytes good = makeJpeg(40, 40, 3, photoLike(40, 40, 3));
    struct Damaged {
        const char* name;
        Bytes file;
    };
    // The CMYK file is well formed but has four components, and it must be refused like the
    // damaged ones.
    const std::vector<Damaged> files = {
        {"empty", {}},
        {"not a jpeg", Bytes(300, 0x42)},
        {"truncated in the header", Bytes(good.begin(), good.begin() + 100)},
        {"truncated in the data",
         Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() * 2 / 3))},
        {"cmyk", makeJpeg(8, 8, 4, Bytes(8 * 8 * 4, 0x40), 90, JCS_CMYK)},
    };
    for (const Damaged& d : files) {
        DecodedPicture picture;
        EXPECT_FALSE(decode(PictureFormat::Jpeg, d.file, picture).ok()) << d.name;
        EXPECT_TRUE(picture.pixels.empty()) << d.name;
    }
    // Every prefix fails cleanly, as does every corrupted byte.
    for (std::size_t length = 0; length < good.size(); length += 7) {
        DecodedPicture picture;
        // Every seventh prefix length is tried, and each one must fail outright, not merely meet
        // the whole-or-nothing rule used elsewhere.
        EXPECT_FALSE(decode(PictureFormat::Jpeg,
                            Bytes(good.begin(), good.begin() + std::ptrdiff_t(length)), picture)
                         .ok());
    }
    // Corrupted bytes may still decode, so only the whole-or-nothing rule is checked here.
    for (std::size_t at = 0; at < good.size(); at += 5) {
        Bytes bad = good;
        bad[at] ^= 0x5A;
        DecodedPicture picture;
        const zipict::ImportStatus status = decode(PictureFormat::Jpeg, bad, picture);
        expectWholeOrNothing(status, picture, "byte " + std::to_string(at) + " changed");
    }
}

// ---- refused files ---------------------------------------------------------------------------

struct RefusedCase {
    std::string name;
    PictureFormat format;
    Bytes file;
    ImportError error;
};

Bytes patched(Bytes file, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    // The patch is copied at offset at without growing the file, so it must fit inside it.
    std::copy(bytes.begin(), bytes.end(), file.begin() + std::ptrdiff_t(at));
    return file;
}

// A TIFF whose only strip lies at the very end of the file (after the directory), so
// that a short strip really runs out of data.
Bytes tiffWithStripAtEnd(std::vector<TiffEntry> entries, const Bytes& strip) {
    for (TiffEntry& e : entries) {
        // A single value makes the strip-offsets entry hold one offset, which is patched below.
        if (e.tag == 273) {
            e.values = {0};
        }
    }
    Bytes file = makeTiff(entries, {});
    // The directory offset comes from bytes 4-7 of the little-endian header, and the entry count
    // from the first two bytes of the directory.
    const std::uint32_t directory = engine::loadLE32(&file[4]);
    const std::uint16_t count = engine::loadLE16(&file[directory]);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Entries are 12 bytes each after the 2-byte count, and bytes 8-11 of an entry hold its
        // value. Here that value is set to the current file length, so the strip starts exactly
        // where the file used to end.
        std::uint8_t* entry = &file[directory + 2 + 12 * i];
        if (engine::loadLE16(entry) == 273) {
            engine::storeLE32(entry + 8, std::uint32_t(file.size()));
        }
    }
    // Placing the strip last means a strip one byte short runs out at the end of the file, instead
    // of reading on into other data.
    file.insert(file.end(), strip.begin(), strip.end());
    return file;
}

std::vector<RefusedCase> refusedCases() {
    const auto palette = somePalette(256);
    const Bytes bmp8 = makeBmp(
        {.bits = 8, .width = 4, .height = 2, .palette = palette, .rows = indexRows(4, 2, 256)});
    const Bytes bmp24 = makeBmp({.bits = 24, .width = 4, .height = 2, .rows = bgrRows(4, 2)});
    // PCX patches below use the 128-byte header: byte 0 the maker, byte 3 bits per pixel, byte 4
    // Xmin, byte 8 Xmax, byte 65 planes and bytes 66-67 bytes per line. Setting byte 4 to 9 puts
    // Xmin past Xmax 3, and 0xFFFF at byte 8 makes the window too wide.
    const PcxSpec pcxSpec{.xMax = 3,
                          .yMax = 1,
                          .trailingPalette = true,
                          .palette256 = palette,
                          .rows = indexRows(4, 2, 256)};
    const Bytes pcx = makePcx(pcxSpec);
    const auto rows = indexRows(4, 2, 256);
    const Bytes strip = packRows(toValues(rows), 8);
    // Every TIFF here is 4 × 2 with the given extra entries, matching the eight 8-bit bytes of
    // strip.
    const auto grey = [&](std::vector<TiffEntry> extra) {
        return tiffEntries(4, 2, std::move(extra));
    };

    // BMP patches follow the header layout: bytes 0-1 signature, 10 pixel offset, 14 header size,
    // 18 and 22 width and height, 28 bits per pixel and 30 compression, all little-endian.
    // bmp_huge writes 0x4E20, which is 20000, and bmp_too_many_pixels writes 16384 for each side.
    std::vector<RefusedCase> cases = {
        {"bmp_bad_signature", PictureFormat::Bmp, patched(bmp8, 0, {'B', 'N'}),
         ImportError::BadHeader},
        {"bmp_rle8", PictureFormat::Bmp, patched(bmp8, 30, {1}), ImportError::Unsupported},
        {"bmp_rle4", PictureFormat::Bmp, patched(bmp8, 30, {2}), ImportError::Unsupported},
        {"bmp_16bit", PictureFormat::Bmp, patched(bmp24, 28, {16}), ImportError::Unsupported},
        {"bmp_32bit", PictureFormat::Bmp, patched(bmp24, 28, {32}), ImportError::Unsupported},
        {"bmp_header_size_20", PictureFormat::Bmp, patched(bmp24, 14, {20}),
         ImportError::BadHeader},
        {"bmp_width_0", PictureFormat::Bmp, patched(bmp24, 18, {0}), ImportError::BadHeader},
        {"bmp_huge", PictureFormat::Bmp, patched(bmp24, 18, {0x20, 0x4E}), ImportError::TooLarge},
        {"bmp_too_many_pixels", PictureFormat::Bmp,
         patched(patched(bmp24, 18, {0, 0x40}), 22, {0, 0x40}), ImportError::TooLarge},
        {"bmp_truncated_pixels", PictureFormat::Bmp, Bytes(bmp8.begin(), bmp8.end() - 1),
         ImportError::ShortRead},
        {"bmp_truncated_palette", PictureFormat::Bmp, Bytes(bmp8.begin(), bmp8.begin() + 300),
         ImportError::ShortRead},
        {"bmp_truncated_header", PictureFormat::Bmp, Bytes(bmp8.begin(), bmp8.begin() + 30),
         ImportError::ShortRead},
        {"bmp_pixel_offset_beyond_end", PictureFormat::Bmp, patched(bmp24, 10, {0xFF, 0xFF, 0, 0}),
         ImportError::ShortRead},

        {"pcx_bad_signature", PictureFormat::Pcx, patched(pcx, 0, {11}), ImportError::BadHeader},
        {"pcx_2bit_2_planes", PictureFormat::Pcx, patched(patched(pcx, 3, {2}), 65, {2}),
         ImportError::Unsupported},
        {"pcx_24bit", PictureFormat::Pcx, patched(patched(pcx, 65, {3}), 3, {8}),
         ImportError::Unsupported},
        {"pcx_3bit", PictureFormat::Pcx, patched(pcx, 3, {3}), ImportError::Unsupported},
        {"pcx_9_planes", PictureFormat::Pcx, patched(patched(pcx, 3, {1}), 65, {9}),
         ImportError::Unsupported},
        {"pcx_empty_window", PictureFormat::Pcx, patched(pcx, 4, {9}), ImportError::BadHeader},
        {"pcx_line_too_short", PictureFormat::Pcx, patched(pcx, 66, {2, 0}),
         ImportError::BadHeader},
        {"pcx_huge", PictureFormat::Pcx, patched(pcx, 8, {0xFF, 0xFF}), ImportError::TooLarge},
        {"pcx_truncated_header", PictureFormat::Pcx, Bytes(pcx.begin(), pcx.begin() + 100),
         ImportError::ShortRead},
        {"pcx_truncated_data", PictureFormat::Pcx,
         makePcxWithData({.xMax = 3, .yMax = 1}, {1, 2, 3, 4, 5}), ImportError::ShortRead},
        {"pcx_run_without_value", PictureFormat::Pcx,
         makePcxWithData({.xMax = 3, .yMax = 0}, {1, 2, 3, 0xC5}), ImportError::ShortRead},

        {"tiff_big_endian", PictureFormat::Tiff,
         makeTiff(grey({{262, 3, {1}}, {258, 3, {8}}}), {strip}, true), ImportError::Unsupported},
        {"tiff_bad_magic", PictureFormat::Tiff,
         patched(makeTiff(grey({{258, 3, {8}}}), {strip}), 2, {43}), ImportError::Unsupported},
        {"tiff_lzw", PictureFormat::Tiff, makeTiff(grey({{258, 3, {8}}, {259, 3, {5}}}), {strip}),
         ImportError::Unsupported},
        {"tiff_deflate", PictureFormat::Tiff,
         makeTiff(grey({{258, 3, {8}}, {259, 3, {8}}}), {strip}), ImportError::Unsupported},
        {"tiff_short_strip_offsets", PictureFormat::Tiff,
         makeTiff(grey({{258, 3, {8}}}), {strip}, false, 3), ImportError::Unsupported},
        {"tiff_planar", PictureFormat::Tiff,
         makeTiff(grey({{258, 3, {8, 8, 8}}, {262, 3, {2}}, {277, 3, {3}}, {284, 3, {2}}}),
                  {strip}),
         ImportError::Unsupported},
        {"tiff_16bit_samples", PictureFormat::Tiff, makeTiff(grey({{258, 3, {16}}}), {strip}),
         ImportError::Unsupported},
        {"tiff_0bit_samples", PictureFormat::Tiff, makeTiff(grey({{258, 3, {0}}}), {strip}),
         ImportError::Unsupported},
        {"tiff_5_samples", PictureFormat::Tiff, makeTiff(grey({{277, 3, {5}}}), {strip}),
         ImportError::Unsupported},
        {"tiff_bits_count_mismatch", PictureFormat::Tiff,
         makeTiff(grey({{258, 3, {8}}, {262, 3, {2}}, {277, 3, {3}}}), {strip}),
         ImportError::BadHeader},
        {"tiff_cmyk", PictureFormat::Tiff,
         makeTiff(grey({{258, 3, {8, 8, 8, 8}}, {262, 3, {5}}, {277, 3, {4}}}), {strip}),
         ImportError::Unsupported},
        {"tiff_grey_with_3_samples", PictureFormat::Tiff,
         makeTiff(grey({{258, 3, {8, 8, 8}}, {262, 3, {1}}, {277, 3, {3}}}), {strip}),
         ImportError::Unsupported},
        {"tiff_palette_without_colormap", PictureFormat::Tiff,
         makeTiff(grey({{258, 3, {8}}, {262, 3, {3}}}), {strip}), ImportError::BadHeader},
        {"tiff_missing_width", PictureFormat::Tiff,
         makeTiff({{257, 3, {2}}, {258, 3, {8}}, {273, 4, {}}}, {strip}), ImportError::BadHeader},
        {"tiff_missing_strip_offsets", PictureFormat::Tiff,
         makeTiff({{256, 3, {4}}, {257, 3, {2}}, {258, 3, {8}}}, {strip}), ImportError::BadHeader},
        {"tiff_rows_per_strip_0", PictureFormat::Tiff,
         makeTiff(grey({{258, 3, {8}}, {278, 3, {0}}}), {strip}), ImportError::BadHeader},
        {"tiff_fewer_offsets_than_strips", PictureFormat::Tiff,
         makeTiff(grey({{258, 3, {8}}, {278, 3, {1}}}), {strip}), ImportError::BadHeader},
        {"tiff_truncated_strip", PictureFormat::Tiff,
         tiffWithStripAtEnd(grey({{258, 3, {8}}}), Bytes(strip.begin(), strip.end() - 1)),
         ImportError::ShortRead},
        {"tiff_truncated_packbits", PictureFormat::Tiff,
         tiffWithStripAtEnd(grey({{258, 3, {8}}, {259, 3, {32773}}}), Bytes{0x80, 0xF9}),
         ImportError::ShortRead},
        {"tiff_huge", PictureFormat::Tiff,
         makeTiff(tiffEntries(20000, 2, {{258, 3, {8}}}), {strip}), ImportError::TooLarge},
        {"tiff_directory_beyond_end", PictureFormat::Tiff,
         patched(makeTiff(grey({{258, 3, {8}}}), {strip}), 4, {0xFF, 0xFF, 0, 0}),
         ImportError::ShortRead},
    };
    // In tiff_truncated_packbits, 0x80 is a PackBits no-op and 0xF9 asks for eight copies of a
    // byte that never arrives. In tiff_fewer_offsets_than_strips, one row per strip needs two
    // offsets for the two rows, but only one is given.
    return cases;
}

class RefusedPictures : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPictures, FailWithTheirReason) {
    const RefusedCase& c = GetParam();
    DecodedPicture picture;
    const zipict::ImportStatus status = decode(c.format, c.file, picture);
    // Each refused file must fail with its own error kind, a detail text and no pixels.
    EXPECT_EQ(status.error, c.error) << status.detail;
    EXPECT_FALSE(status.detail.empty());
    EXPECT_TRUE(picture.pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, RefusedPictures, testing::ValuesIn(refusedCases()),
                         [](const auto& param) { return param.param.name; });

// ---- the export, on files ----------------------------------------------------------------------

class LoadBitmapFiles : public testing::Test {
protected:
    void SetUp() override {
        // The scratch folder member is built before SetUp runs, so an invalid folder stops the
        // test here, before any file is written.
        ASSERT_TRUE(m_scratch.valid());
        m_folder = m_scratch.path.string();
        m_document = EfxCreate();
        ASSERT_NE(m_document, nullptr);
    }
    // EfxDestroy releases the document that EfxCreate made in SetUp.
    void TearDown() override { EfxDestroy(m_document); }
    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = m_folder + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    test_support::TempFolder m_scratch{"zipict-test"};
    std::string m_folder;
    EngineDocument* m_document = nullptr;
};

TEST_F(LoadBitmapFiles, AddsAPictureObjectAndReturnsItsIndex) {
    const auto palette = somePalette(256);
    const auto rows = indexRows(5, 3, 256);
    const std::string path =
        write("photo.Bmp",
              makeBmp({.bits = 8, .width = 5, .height = 3, .palette = palette, .rows = rows}));
    // Each successful load returns the new object's index, 0 and then 1, so loading the same file
    // twice adds two objects.
    EXPECT_EQ(EfxLoadBitmap(m_document, path.c_str()), 0);
    EXPECT_EQ(EfxLoadBitmap(m_document, path.c_str()), 1);
    ASSERT_EQ(m_document->objects.size(), 2u);
    const engine::EngineObject& object = *m_document->objects[1];
    EXPECT_EQ(object.type, engine::fourCC("BITM"));
    EXPECT_EQ(object.width, 5);
    EXPECT_EQ(object.height, 3);
    // rowStride 8 is the width of 5 rounded up to a multiple of four.
    EXPECT_EQ(object.rowStride, 8u);
    // paletteObject -1 means the picture refers to no palette object.
    EXPECT_EQ(object.paletteObject, -1);
    EXPECT_EQ(object.data, expectedPicture(5, 3, throughPalette(rows, palette), bottomUp(3)));
}

TEST_F(LoadBitmapFiles, KnowsFourEndingsInAnyCase) {
    const Bytes jpeg = makeJpeg(16, 16, 3, photoLike(16, 16, 3));
    const Bytes bmp = makeBmp({.bits = 24, .width = 2, .height = 2, .rows = bgrRows(2, 2)});
    EXPECT_GE(EfxLoadBitmap(m_document, write("PHOTO.JPG", jpeg).c_str()), 0);
    EXPECT_GE(EfxLoadBitmap(m_document, write("photo.Bmp", bmp).c_str()), 0);
    // The count is taken after the two good loads, so the final check covers only the refused
    // names.
    const std::size_t count = m_document->objects.size();
    // The longer endings jpeg and tiff are refused, and so is a name with no dot.
    EXPECT_EQ(EfxLoadBitmap(m_document, write("photo.jpeg", jpeg).c_str()), -1);
    EXPECT_EQ(EfxLoadBitmap(m_document, write("scan.tiff", bmp).c_str()), -1);
    EXPECT_EQ(EfxLoadBitmap(m_document, write("nodot", bmp).c_str()), -1);
    // The last dot decides the format, so a png ending over BMP content fails.
    EXPECT_EQ(EfxLoadBitmap(m_document, write("dot.in.dir.png", bmp).c_str()), -1);
    // The format follows the ending, not the content.
    EXPECT_EQ(EfxLoadBitmap(m_document, write("really-a-bmp.jpg", bmp).c_str()), -1);
    EXPECT_EQ(m_document->objects.size(), count);
}

TEST_F(LoadBitmapFiles, FailuresAddNothing) {
    const std::size_t count = m_document->objects.size();
    // A missing file, a folder named like a picture, an empty file, an RLE BMP, a JPEG cut short,
    // a null path and a null document all return -1.
    EXPECT_EQ(EfxLoadBitmap(m_document, (m_folder + "/missing.bmp").c_str()), -1);
    std::filesystem::create_directory(m_folder + "/folder.bmp");
    EXPECT_EQ(EfxLoadBitmap(m_document, (m_folder + "/folder.bmp").c_str()), -1);
    EXPECT_EQ(EfxLoadBitmap(m_document, write("empty.pcx", {}).c_str()), -1);
    EXPECT_EQ(
        EfxLoadBitmap(m_document, write("rle.bmp", patched(makeBmp({.bits = 8,
                                                                    .width = 4,
                                                                    .height = 2,
                                                                    .palette = somePalette(4),
                                                                    .rows = indexRows(4, 2, 4)}),
                                                           30, {1}))
                                      .c_str()),
        -1);
    const Bytes jpeg = makeJpeg(32, 32, 3, photoLike(32, 32, 3));
    EXPECT_EQ(
        EfxLoadBitmap(m_document, write("cut.jpg", Bytes(jpeg.begin(), jpeg.end() - 40)).c_str()),
        -1);
    EXPECT_EQ(EfxLoadBitmap(m_document, nullptr), -1);
    EXPECT_EQ(
        EfxLoadBitmap(
            nullptr,
            write("ok.bmp", makeBmp({.bits = 24, .width = 1, .height = 1, .rows = {{1, 2, 3}}}))
                .c_str()),
        -1);
    EXPECT_EQ(m_document->objects.size(), count);
    EXPECT_EQ(WEP(0), 1);
}

TEST(PictureFormats, ByEnding) {
    using zipict::pictureFormatForPath;
    // Only the ending of the final name counts, so the dot in the folder name a/b.c is ignored and
    // upper case is accepted.
    EXPECT_EQ(pictureFormatForPath("a/b.c/PHOTO.JPG"), PictureFormat::Jpeg);
    EXPECT_EQ(pictureFormatForPath("x.TiF"), PictureFormat::Tiff);
    EXPECT_EQ(pictureFormatForPath("x.pcx"), PictureFormat::Pcx);
    EXPECT_EQ(pictureFormatForPath("x.bmp"), PictureFormat::Bmp);
    // An ending after .bmp, an empty ending, and an ending that merely begins with jpg are all
    // unknown.
    EXPECT_EQ(pictureFormatForPath("x.bmp.bak"), std::nullopt);
    EXPECT_EQ(pictureFormatForPath("x."), std::nullopt);
    EXPECT_EQ(pictureFormatForPath(".jpgx"), std::nullopt);
}

} // namespace
