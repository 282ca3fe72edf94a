#pragma once

// The demo greetings: animations put together from gallery items the way the editor
// does it (each object file merged into the document as an item, effects applied from
// effect files), then timed and moved along paths.

#include <filesystem>
#include <string>
#include <vector>

namespace gallery {

// Writes birthday.zga, seasons-greetings.zga and thank-you.zga into `examplesFolder`
// from the gallery in `galleryFolder` (which must hold the items they use; sound and
// music are left out when the gallery has none). Returns the paths written. Throws
// std::runtime_error when an item cannot be read or a file cannot be written.
std::vector<std::string> writeDemos(const std::filesystem::path& galleryFolder,
                                    const std::filesystem::path& examplesFolder);

} // namespace gallery
