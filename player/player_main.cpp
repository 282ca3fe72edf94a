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
//
// SIGTERM and SIGINT end it at any moment, a message box open or not: the box closes,
// the temporary files go as at any other end, and the player ends by the signal.

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/animation_file.h"
#include "core/engine_document.h"
#include "core/media_state.h"
#include "core/playback_clock.h"
#include "core/playback_window.h"
#include "desktop_capture.h"
#include "host/message_host.h"
#include "media_output.h"
#include "sdl_playback_window.h"

extern char** environ;

namespace {

// The argument that makes the program show one message box and end (see showBox).
constexpr std::string_view kMessageBoxMode = "--message-box";

// SIGTERM and SIGINT, taken by a thread of their own (see TerminationWatch).
std::atomic<int> g_signal{0};
// The process group of the message box open now, or 0.
std::atomic<pid_t> g_boxGroup{0};

// Blocks SIGTERM and SIGINT in every thread (it must be made before SDL starts any)
// and waits for them on a thread of its own. A signal is remembered, ends the event
// loop (a quit event, and the loop also looks at signalReceived) and closes an open
// message box. The program then cleans up as at any other end and ends by the signal
// (endBySignal).
class TerminationWatch {
public:
    TerminationWatch() {
        sigemptyset(&m_signals);
        sigaddset(&m_signals, SIGTERM);
        sigaddset(&m_signals, SIGINT);
        pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
        // SDL would turn the signals into quit events only; the watch does more.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        std::thread([signals = m_signals] {
            for (;;) {
                int received = 0;
                if (sigwait(&signals, &received) != 0) {
                    continue;
                }
                g_signal.store(received);
                if (const pid_t box = g_boxGroup.load(); box > 0) {
                    kill(-box, SIGKILL);
                }
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit); // fails harmlessly before SDL_Init
            }
        }).detach();
    }
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

    static bool signalReceived() { return g_signal.load() != 0; }

    // Ends the process by the signal received, with its default action.
    [[noreturn]] void endBySignal() const {
        const int received = g_signal.load();
        std::signal(received, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &m_signals, nullptr);
        raise(received);
        _exit(128 + received); // not reached
    }

    // The exit code, or the end by the signal when one came.
    int finish(int exitCode) const {
        if (signalReceived()) {
            endBySignal();
        }
        return exitCode;
    }

private:
    sigset_t m_signals;
};

// Shows a message box in a process of its own (this program run with --message-box)
// and waits until it closes. The box's process leads a process group of its own, so
// that the termination watch can close it, and whatever SDL forks for it, at once.
void showBox(Uint32 flags, const std::string& caption, const std::string& text) {
    const std::string flagText = std::to_string(flags);
    const char* arguments[] = {"zinga-play",    kMessageBoxMode.data(), flagText.c_str(),
                               caption.c_str(), text.c_str(),           nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    pid_t box = 0;
    const int error = posix_spawn(&box, "/proc/self/exe", nullptr, &attributes,
                                  const_cast<char* const*>(arguments), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "zinga-play: cannot show a message box: %s\n", std::strerror(error));
        return;
    }
    g_boxGroup.store(box);
    if (TerminationWatch::signalReceived()) {
        kill(-box, SIGKILL); // the signal came before the watch knew of the box
    }
    siginfo_t info{};
    while (waitid(P_PID, id_t(box), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    // Forgotten before it is reaped, so that the watch never signals a reused id.
    g_boxGroup.store(0);
    int status = 0;
    while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
    }
}

// The box process: argv is zinga-play --message-box FLAGS CAPTION TEXT.
int runMessageBox(int argc, char** argv) {
    if (argc != 5) {
        return 2;
    }
    unsigned flags = 0;
    const std::string_view flagText = argv[2];
    std::from_chars(flagText.data(), flagText.data() + flagText.size(), flags);
    return SDL_ShowSimpleMessageBox(flags, argv[3], argv[4], nullptr) == 0 ? 0 : 1;
}

// Engine messages: a box when a display can show one, always a line on stderr.
class PlayerMessageHost final : public engine::host::MessageHost {
public:
    int show(const engine::host::Message& message) override {
        std::fprintf(stderr, "%s: %s\n", message.caption.c_str(), message.text.c_str());
        if (m_boxes && !TerminationWatch::signalReceived()) {
            const Uint32 flags =
                message.type == engine::host::MessageType::Error     ? SDL_MESSAGEBOX_ERROR
                : message.type == engine::host::MessageType::Warning ? SDL_MESSAGEBOX_WARNING
                                                                     : SDL_MESSAGEBOX_INFORMATION;
            showBox(flags, message.caption, message.text);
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
    if (argc > 1 && argv[1] == kMessageBoxMode) {
        return runMessageBox(argc, argv);
    }
    const TerminationWatch termination;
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
        return termination.finish(1);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    messages.allowBoxes(driver && std::strcmp(driver, "dummy") != 0 &&
                        std::strcmp(driver, "offscreen") != 0);

    int exitCode = 0;
    {
        auto document = engine::createDocument();
        if (engine::loadAnimationFile(*document, options.animation) != engine::LoadError::None) {
            document.reset();
            SDL_Quit();
            engine::host::setMessageHost(nullptr);
            return termination.finish(1);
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
            document.reset();
            SDL_Quit();
            return termination.finish(1);
        }
        engine::host::attachWindowHost(*document, &window);
        document->ownerWindow = &window;
        engine::startPlayback(*document, window.nowMs());

        const Uint32 deadline =
            options.seconds > 0 ? SDL_GetTicks() + Uint32(options.seconds) * 1000 : 0;
        bool running = !TerminationWatch::signalReceived();
        bool shotTaken = options.screenshot.empty();
        while (running) {
            SDL_Event event;
            if (!SDL_WaitEventTimeout(&event, 100)) {
                if (TerminationWatch::signalReceived()) {
                    running = false;
                }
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
        if (!shotTaken && !TerminationWatch::signalReceived() &&
            !window.saveScreenshot(options.screenshot)) {
            std::fprintf(stderr, "zinga-play: cannot write %s\n", options.screenshot.c_str());
            exitCode = 1;
        }
        // The media output goes first (nothing posts after it), then the window, which
        // frees the messages still queued.
        document.reset();
    }
    SDL_Quit();
    engine::host::setMessageHost(nullptr);
    return termination.finish(exitCode);
}
