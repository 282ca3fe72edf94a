#include "png_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <iterator>
#include <unistd.h>

#include <png.h>

#include "playback_output.h"

namespace tool {
namespace {

bool encode(std::FILE* file, const PngPicture& picture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // libpng reports its errors by a long jump back to here.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, picture.width, picture.height, 8,
                     picture.palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (picture.palette) {
            png_color colours[256];
            for (std::size_t i = 0; i < 256; ++i) {
                const engine::PaletteEntry& entry = (*picture.palette)[i];
                colours[i] = {entry.red, entry.green, entry.blue};
            }
            png_set_PLTE(png, info, colours, 256);
            if (picture.transparentIndex >= 0 && picture.transparentIndex < 256) {
                png_byte opacity[256];
                std::fill(std::begin(opacity), std::end(opacity), png_byte(255));
                opacity[picture.transparentIndex] = 0;
                png_set_tRNS(png, info, opacity, picture.transparentIndex + 1, nullptr);
            }
        }
        png_write_info(png, info);
        for (std::uint32_t y = 0; y < picture.height; ++y) {
            png_write_row(png, const_cast<png_bytep>(picture.rowFromTop(y)));
        }
        png_write_end(png, info);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return ok;
}

} // namespace

bool writePngFile(const std::string& path, const PngPicture& picture, std::string& error) {
    return writeFileAtomically(
        path,
        [&](int fd) {
            const int copy = ::dup(fd); // fclose closes the handle it is given
            std::FILE* file = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
            if (!file) {
                if (copy >= 0) {
                    ::close(copy);
                }
                return false;
            }
            bool ok = encode(file, picture);
            ok = std::fflush(file) == 0 && ok;
            return std::fclose(file) == 0 && ok;
        },
        error);
}

} // namespace tool
