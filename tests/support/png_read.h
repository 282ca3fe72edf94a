#pragma once

// Reads an 8-bit palette PNG (what zinga-tool writes) with libpng, for tests that check
// the pictures a command wrote.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace test_support {

struct IndexedPng {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // top row first
    std::vector<png_color> palette;
};

// The picture, or nothing when the file is missing, damaged or not 8-bit indexed.
inline std::optional<IndexedPng> readIndexedPng(const std::filesystem::path& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return std::nullopt;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::optional<IndexedPng> result;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        IndexedPng image;
        image.width = png_get_image_width(png, info);
        image.height = png_get_image_height(png, info);
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
            png_get_bit_depth(png, info) == 8) {
            png_colorp colours = nullptr;
            int count = 0;
            png_get_PLTE(png, info, &colours, &count);
            image.palette.assign(colours, colours + count);
            png_bytepp rows = png_get_rows(png, info);
            for (std::uint32_t y = 0; y < image.height; ++y) {
                image.pixels.insert(image.pixels.end(), rows[y], rows[y] + image.width);
            }
            result = std::move(image);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return result;
}

} // namespace test_support
