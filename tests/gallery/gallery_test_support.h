#pragma once

// Shared by the gallery tests: where the generated gallery lives, loading documents
// through the editing library, and playing them headless into frames of palette
// indices.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_document.h"
#include "core/frame_buffer.h"
#include "host/headless_window.h"
#include "ziedit32.h"

namespace gallery_test {

namespace fs = std::filesystem;

inline fs::path galleryDir() {
    return ZINGA_GALLERY_DIR;
}
inline fs::path examplesDir() {
    return ZINGA_EXAMPLES_DIR;
}

struct DocumentDeleter {
    void operator()(EngineDocument* d) const { EfxDestroy(d); }
};
using Document = std::unique_ptr<EngineDocument, DocumentDeleter>;

// The document in the file, or null when the editing library refuses it.
inline Document openDocument(const fs::path& path) {
    Document d(EfxCreate());
    if (!d || !EfxOpenFile(d.get(), path.string().c_str())) {
        return nullptr;
    }
    return d;
}

// The names (without ".zob") of the object files of a category, sorted.
inline std::vector<std::string> itemNames(const std::string& category) {
    std::vector<std::string> names;
    const fs::path dir = galleryDir() / category;
    if (fs::is_directory(dir)) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() == ".zob") {
                names.push_back(entry.path().stem().string());
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline fs::path itemPath(const std::string& category, const std::string& name) {
    return galleryDir() / category / (name + ".zob");
}

// A copy of each picture shown (palette indices, rows top first), at most `count`.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // top row first
    engine::Palette palette{};
    std::uint8_t at(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

inline std::vector<Frame> playFrames(EngineDocument& document, int count) {
    std::vector<Frame> frames;
    engine::host::HeadlessWindow window(document);
    window.run([&](const engine::host::ShownFrame& shown) {
        Frame f;
        f.width = shown.screen->width;
        f.height = shown.screen->height;
        for (int y = 0; y < f.height; ++y) {
            const std::uint8_t* row = shown.screen->rowFromTop(y);
            f.pixels.insert(f.pixels.end(), row, row + f.width);
        }
        f.palette = *shown.palette;
        frames.push_back(std::move(f));
        return int(frames.size()) < count;
    });
    return frames;
}

} // namespace gallery_test
