// Feeds arbitrary bytes to the RIFF/WAVE reader, and imports what it accepts.

#include <cstddef>
#include <cstdint>

#include "core/engine_document.h"
#include "sound_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zipict::MemorySource source({data, size});
    zipict::WaveSound sound;
    if (zipict::readWave(source, sound).ok()) {
        auto document = engine::createDocument();
        zipict::MemorySource again({data, size});
        (void)zipict::importSound(*document, again);
    }
    return 0;
}
