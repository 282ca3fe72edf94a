// zinga-play FILE.zga: plays an animation in a window of its own, with its sound and
// music (its own background centred on the screen, or over the desktop when the stage
// has no background and the desktop can be read), and ends at the end of a non-looping animation,
// on a right click or on Escape. Exit code 0 after playing, 1 when the file cannot be played, 2 for
// a usage error.
//
// Options for unattended runs:
//   --screenshot FILE   write the last frame shown as a PPM picture at the end
//   --frame N           with --screenshot: the frame N as shown instead
//   --seconds N         end after N seconds even if the animation goes on

#include <SDL.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/animation_file.h"
#include "core/engine_document.h"
#include "core/media_state.h"
#include "core/playback_clock.h"
#include "core/playback_window.h"
#include "desktop_capture.h"
#include "host/message_host.h"
#include "media_output.h"
#include "sdl_playback_window.h"

namespace {

// Engine messages: a box when a display can show one, always a line on stderr.
class PlayerMessageHost final : public engine::host::MessageHost {
public:
    int show(const engine::host::Message& message) override {
        std::fprintf(stderr, "%s: %s\n", message.caption.c_str(), message.text.c_str());
        if (m_boxes) {
            const Uint32 flags =
                message.type == engine::host::MessageType::Error     ? SDL_MESSAGEBOX_ERROR
                : message.type == engine::host::MessageType::Warning ? SDL_MESSAGEBOX_WARNING
                                                                     : SDL_MESSAGEBOX_INFORMATION;
            SDL_ShowSimpleMessageBox(flags, message.caption.c_str(), message.text.c_str(), nullptr);
        }
        return engine::host::defaultAnswer(message.buttons);
    }
    void allowBoxes(bool allow) { m_boxes = allow; }

private:
    bool m_boxes = false;
};

struct Options {
    std::string animation;
    std::string screenshot;
    int seconds = 0;
    int frame = -1;
};

bool parseCount(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

bool parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--screenshot" && i + 1 < argc) {
            options.screenshot = argv[++i];
        } else if (arg == "--seconds" && i + 1 < argc) {
            if (!parseCount(argv[++i], options.seconds)) {
                return false;
            }
        } else if (arg == "--frame" && i + 1 < argc) {
            if (!parseCount(argv[++i], options.frame)) {
                return false;
            }
        } else if (options.animation.empty() && !arg.starts_with("--")) {
            options.animation = arg;
        } else {
            return false;
        }
    }
    return !options.animation.empty();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) {
        std::fprintf(
            stderr,
            "usage: zinga-play FILE.zga [--screenshot FILE.ppm [--frame N]] [--seconds N]\n");
        return 2;
    }
    PlayerMessageHost messages;
    engine::host::setMessageHost(&messages);

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "zinga-play: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    messages.allowBoxes(driver && std::strcmp(driver, "dummy") != 0 &&
                        std::strcmp(driver, "offscreen") != 0);

    int exitCode = 0;
    {
        auto document = engine::createDocument();
        if (engine::loadAnimationFile(*document, options.animation) != engine::LoadError::None) {
            SDL_Quit();
            engine::host::setMessageHost(nullptr);
            return 1;
        }

        player::SdlPlaybackWindow window;
        engine::media::MediaOptions mediaOptions;
        mediaOptions.movieScreen = &window;
        engine::media::MediaOutput media(
            [&window](void*, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
                window.post(
                    {.toOwner = false, .message = message, .wParam = wParam, .lParam = lParam});
            },
            mediaOptions);
        engine::installMediaOperations(*document);

        SDL_DisplayMode mode{};
        engine::WindowSize screen{640, 480};
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            screen = {mode.w, mode.h};
        }
        // A stage without a background of its own plays over the desktop that lies
        // under its window, where the display lets us read it; elsewhere it shows its
        // own background.
        auto placement =
            engine::planPlaybackWindow(*document, screen, std::nullopt, std::nullopt, true);
        if (!(document->stage.flags & engine::stage_flags::kOwnBackground)) {
            const char* video = SDL_GetCurrentVideoDriver();
            const auto desktop = video && std::strcmp(video, "x11") == 0
                                     ? player::captureDesktop(placement.frame)
                                     : std::nullopt;
            if (!desktop || !engine::setDesktopCapture(*document, desktop->bgr, desktop->width,
                                                       desktop->height, desktop->rowBytes)) {
                placement = engine::planPlaybackWindow(*document, screen, std::nullopt,
                                                       std::nullopt, false);
            }
        }
        if (!window.open(placement.frame, *document)) {
            std::fprintf(stderr, "zinga-play: cannot open a window: %s\n", SDL_GetError());
            SDL_Quit();
            return 1;
        }
        engine::host::attachWindowHost(*document, &window);
        document->ownerWindow = &window;
        engine::startPlayback(*document, window.nowMs());

        const Uint32 deadline =
            options.seconds > 0 ? SDL_GetTicks() + Uint32(options.seconds) * 1000 : 0;
        bool running = true;
        bool shotTaken = options.screenshot.empty();
        while (running) {
            SDL_Event event;
            if (!SDL_WaitEventTimeout(&event, 100)) {
                if (deadline && SDL_TICKS_PASSED(SDL_GetTicks(), deadline)) {
                    running = false;
                }
                continue;
            }
            if (deadline && SDL_TICKS_PASSED(SDL_GetTicks(), deadline)) {
                running = false;
            }
            if (event.type == SDL_QUIT) {
                running = false;
            } else if (event.type == SDL_KEYDOWN) {
                if (event.key.keysym.sym == SDLK_ESCAPE) {
                    running = false;
                } else if (event.key.keysym.sym == SDLK_RETURN ||
                           event.key.keysym.sym == SDLK_KP_ENTER) {
                    engine::playbackCharacterTyped(*document, 13);
                }
            } else if (event.type == SDL_MOUSEMOTION) {
                engine::playbackPointerMoved(*document, event.motion.x, event.motion.y);
            } else if (event.type == SDL_MOUSEBUTTONDOWN) {
                // The second press of a double click is a double click, which the
                // window does not take as a button-down.
                if (event.button.clicks % 2 == 0) {
                    continue;
                }
                if (event.button.button == SDL_BUTTON_LEFT) {
                    engine::playbackLeftButtonDown(*document, event.button.x, event.button.y);
                } else if (event.button.button == SDL_BUTTON_RIGHT) {
                    engine::playbackRightButtonDown(*document);
                }
            } else if (event.type == SDL_WINDOWEVENT &&
                       event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                window.paint();
            } else if (event.type == window.userEventType()) {
                if (event.user.code == player::SdlPlaybackWindow::kTimerCode) {
                    const auto id =
                        std::uint32_t(reinterpret_cast<std::uintptr_t>(event.user.data1));
                    window.forgetTimer(id);
                    if (id == document->timerId) {
                        engine::timerFired(*document, window.nowMs());
                        if (!shotTaken && options.frame >= 0 &&
                            document->currentFrame == options.frame) {
                            shotTaken = true;
                            window.paint();
                            if (!window.saveScreenshot(options.screenshot)) {
                                exitCode = 1;
                            }
                        }
                    }
                } else if (event.user.code == player::SdlPlaybackWindow::kMessageCode) {
                    auto* posted = static_cast<player::PostedMessage*>(event.user.data1);
                    if (posted->toOwner) {
                        // The end of playback or a right click: the player's work is done.
                        if (posted->message == engine::host::owner_message::kEndOfPlayback) {
                            running = false;
                        }
                    } else if (posted->message == player::SdlPlaybackWindow::kRepaintMessage) {
                        window.paint();
                    } else {
                        engine::playbackMediaMessage(*document, posted->message, posted->wParam,
                                                     posted->lParam);
                    }
                    delete posted;
                }
            }
        }
        engine::stopPlayback(*document);
        engine::playbackWindowClosed(*document);
        if (!shotTaken && !window.saveScreenshot(options.screenshot)) {
            std::fprintf(stderr, "zinga-play: cannot write %s\n", options.screenshot.c_str());
            exitCode = 1;
        }
        // The media output goes first (nothing posts after it), then the window, which
        // frees the messages still queued.
        document.reset();
    }
    SDL_Quit();
    engine::host::setMessageHost(nullptr);
    return exitCode;
}
