// Checks the quantizer pixel for pixel against libjpeg-turbo's own two-pass
// quantizer run with our palette as an external colour map (Floyd-Steinberg).
// The picture has no pure black or white pixel, where our rule differs on purpose.

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "core/palette.h"
#include "core/quantizer.h"

namespace engine {
namespace {

constexpr int kWidth = 173; // odd sizes exercise the row ends
constexpr int kHeight = 91;

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jumpOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

std::vector<std::uint8_t> encodeTestPicture() {
    std::vector<std::uint8_t> rgb(std::size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
            p[0] = std::uint8_t(20 + (x * 211) / kWidth);                     // red ramp
            p[1] = std::uint8_t(15 + (y * 223) / kHeight);                    // green ramp
            p[2] = std::uint8_t(40 + ((x * 7 + y * 13) % 60) + (x % 9) * 12); // texture
        }
    }
    jpeg_compress_struct info{};
    ErrorJump errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpOnError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    for (int c = 0; c < 3; ++c) { // no chroma subsampling
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &rgb[std::size_t(info.next_scanline) * kWidth * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

// Decodes the file as blue-green-red rows, or (with a palette) as libjpeg's indices.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& jpeg, const Palette* palette) {
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpOnError;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;

    std::vector<JSAMPLE> mapRows(palette ? 3 * 256 : 0);
    JSAMPROW map[3];
    if (palette) {
        for (int i = 0; i < 256; ++i) {
            mapRows[std::size_t(i)] = (*palette)[std::size_t(i)].blue;
            mapRows[256 + std::size_t(i)] = (*palette)[std::size_t(i)].green;
            mapRows[512 + std::size_t(i)] = (*palette)[std::size_t(i)].red;
        }
        for (int c = 0; c < 3; ++c) {
            map[c] = &mapRows[std::size_t(c) * 256];
        }
        info.quantize_colors = TRUE;
        info.two_pass_quantize = TRUE;
        info.dither_mode = JDITHER_FS;
        info.colormap = map;
        info.actual_number_of_colors = 256;
    }
    jpeg_start_decompress(&info);
    const std::size_t stride = std::size_t(info.output_width) * info.output_components;
    std::vector<std::uint8_t> pixels(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &pixels[std::size_t(info.output_scanline) * stride];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

TEST(QuantizerReference, MatchesTheIjgSecondPassPixelForPixel) {
    const std::vector<std::uint8_t> jpeg = encodeTestPicture();
    ASSERT_FALSE(jpeg.empty());
    for (int number : {0, 3, 5}) {
        const Palette& palette = builtinPalette(number);
        const std::vector<std::uint8_t> bgr = decode(jpeg, nullptr);
        const std::vector<std::uint8_t> reference = decode(jpeg, &palette);
        ASSERT_EQ(bgr.size(), std::size_t(kWidth) * kHeight * 3);
        ASSERT_EQ(reference.size(), std::size_t(kWidth) * kHeight);
        for (std::size_t i = 0; i < bgr.size(); i += 3) {
            const bool extreme = (bgr[i] == 0 && bgr[i + 1] == 0 && bgr[i + 2] == 0) ||
                                 (bgr[i] == 255 && bgr[i + 1] == 255 && bgr[i + 2] == 255);
            ASSERT_FALSE(extreme) << "the picture must avoid pure black and white";
        }

        Quantizer quantizer(palette, 256, 0);
        std::vector<std::uint8_t> ours(reference.size());
        for (int y = 0; y < kHeight; ++y) {
            quantizer.convertRow(
                std::span(bgr).subspan(std::size_t(y) * kWidth * 3, std::size_t(kWidth) * 3),
                std::span(ours).subspan(std::size_t(y) * kWidth, kWidth));
        }
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            mismatches += ours[i] != reference[i];
        }
        EXPECT_EQ(mismatches, 0u) << "palette " << number;
    }
}

} // namespace
} // namespace engine
