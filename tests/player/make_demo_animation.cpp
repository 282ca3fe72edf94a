// make-demo-animation OUT.zga [FRAMES]: writes the test animation (for trying the
// player and self-playing programs by hand).
#include <cstdio>
#include <cstdlib>

#include "demo_animation.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-demo-animation OUT.zga [FRAMES]\n");
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : 45;
    return player_test::saveDemoAnimation(argv[1], frames > 0 ? frames : 45) ? 0 : 1;
}
