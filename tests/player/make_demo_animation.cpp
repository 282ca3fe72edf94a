// make-demo-animation OUT.zga [FRAMES] [--desktop]: writes the test animation (for
// trying the player and self-playing programs by hand). With --desktop the stage has
// no background of its own and plays over the desktop in a window of its size.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/animation_file.h"
#include "demo_animation.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-demo-animation OUT.zga [FRAMES] [--desktop]\n");
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : 45;
    auto document = player_test::demoAnimation(frames > 0 ? frames : 45);
    if (argc > 3 && std::strcmp(argv[3], "--desktop") == 0) {
        document->stage.flags &= std::uint16_t(
            ~(engine::stage_flags::kOwnBackground | engine::stage_flags::kFullScreen));
    }
    return engine::saveAnimationFile(*document, argv[1]) ? 0 : 1;
}
