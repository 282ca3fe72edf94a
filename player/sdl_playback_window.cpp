#include "sdl_playback_window.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>

#include "core/compositor.h"
#include "core/engine_document.h"

namespace player {
namespace {} // namespace

SdlPlaybackWindow::SdlPlaybackWindow() : m_eventType(SDL_RegisterEvents(1)) {}

SdlPlaybackWindow::~SdlPlaybackWindow() {
    for (const auto& timer : m_timers) {
        SDL_RemoveTimer(timer.second);
    }
    // Messages still queued own heap copies. Taken by type: a loop of SDL_PollEvent
    // stops at SDL's end-of-poll marker and would leave those queued after it.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, m_eventType, m_eventType) > 0) {
        if (event.user.code == kMessageCode) {
            delete static_cast<PostedMessage*>(event.user.data1);
        }
    }
    if (m_texture) {
        SDL_DestroyTexture(m_texture);
    }
    if (m_renderer) {
        SDL_DestroyRenderer(m_renderer);
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
    }
    delete m_movie;
}

bool SdlPlaybackWindow::open(const engine::Rect32& frame, engine::EngineDocument& document) {
    m_document = &document;
    const int width = std::max(frame.right - frame.left, 1);
    const int height = std::max(frame.bottom - frame.top, 1);
    m_window = SDL_CreateWindow("Stage", frame.left, frame.top, width, height,
                                SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (!m_window) {
        return false;
    }
    m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_renderer) {
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m_renderer) {
        return false;
    }
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  width, height);
    return m_texture != nullptr;
}

void SdlPlaybackWindow::post(const PostedMessage& message) {
    SDL_Event event{};
    event.type = m_eventType;
    event.user.code = kMessageCode;
    event.user.data1 = new (std::nothrow) PostedMessage(message);
    if (event.user.data1 && SDL_PushEvent(&event) <= 0) {
        delete static_cast<PostedMessage*>(event.user.data1);
    }
}

std::uint32_t SdlPlaybackWindow::nowMs() {
    using namespace std::chrono;
    return std::uint32_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t SdlPlaybackWindow::armTimer(std::uint32_t delayMs) {
    // The timer thread only queues an event; the tick runs in the event loop.
    auto callback = [](Uint32, void* parameter) -> Uint32 {
        const auto type = std::uint32_t(reinterpret_cast<std::uintptr_t>(parameter) >> 32);
        const auto id = std::uint32_t(reinterpret_cast<std::uintptr_t>(parameter));
        SDL_Event event{};
        event.type = type;
        event.user.code = kTimerCode;
        event.user.data1 = reinterpret_cast<void*>(std::uintptr_t(id));
        SDL_PushEvent(&event);
        return 0;
    };
    static_assert(sizeof(void*) >= 8, "the timer parameter packs two 32-bit values");
    const std::uint32_t token = m_nextTimerToken++;
    if (m_nextTimerToken == 0) {
        m_nextTimerToken = 1;
    }
    const auto parameter =
        reinterpret_cast<void*>(std::uintptr_t(m_eventType) << 32 | std::uintptr_t(token));
    const SDL_TimerID id = SDL_AddTimer(std::max<std::uint32_t>(delayMs, 1), callback, parameter);
    if (id == 0) {
        return 0;
    }
    m_timers.emplace_back(token, id);
    return token;
}

void SdlPlaybackWindow::killTimer(std::uint32_t timerId) {
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->first == timerId) {
            SDL_RemoveTimer(it->second);
            m_timers.erase(it);
            return;
        }
    }
}

void SdlPlaybackWindow::forgetTimer(std::uint32_t timerId) {
    std::erase_if(m_timers, [timerId](const auto& timer) { return timer.first == timerId; });
}

void SdlPlaybackWindow::invalidate(const engine::Rect32& rect, bool) {
    if (rect.left < rect.right && rect.top < rect.bottom) {
        // Many areas between two paints (a long pause) become the whole window.
        constexpr std::size_t kMaxAreas = 1024;
        if (m_invalid.size() < kMaxAreas) {
            m_invalid.push_back(rect);
        } else {
            m_invalid.assign(1, {0, 0, INT32_MAX, INT32_MAX});
        }
        m_dirty = true;
    }
}

void SdlPlaybackWindow::validateAll() {
    m_invalid.clear();
    m_dirty = false;
}

void SdlPlaybackWindow::updateNow() {
    if (m_dirty) {
        paint();
    }
}

void SdlPlaybackWindow::postToOwner(std::uint32_t message, std::uintptr_t wParam,
                                    std::intptr_t lParam) {
    post({.toOwner = true, .message = message, .wParam = wParam, .lParam = lParam});
}

void SdlPlaybackWindow::pushPalette(const engine::Palette& playing, int, int) {
    for (std::size_t i = 0; i < m_pixels.size(); ++i) {
        m_pixels[i] = 0xFF000000u | std::uint32_t(playing[i].red) << 16 |
                      std::uint32_t(playing[i].green) << 8 | playing[i].blue;
    }
    invalidate({0, 0, INT32_MAX, INT32_MAX}, false);
}

void SdlPlaybackWindow::paint() {
    m_dirty = false;
    if (!m_document || !m_texture) {
        m_invalid.clear();
        return;
    }
    const std::int32_t width = std::max(engine::clientWidthOf(*m_document), 0);
    const std::int32_t height = std::max(engine::clientHeightOf(*m_document), 0);
    if (width != m_width || height != m_height) {
        // A new size: nothing shown yet, all of it to be drawn.
        m_width = width;
        m_height = height;
        m_shown.assign(std::size_t(width) * std::size_t(height), 0xFFFFFFFFu);
        m_invalid.assign(1, {0, 0, width, height});
    }
    std::vector<engine::Rect32> invalid;
    invalid.swap(m_invalid);
    bool composed = false;
    if (!invalid.empty()) {
        try {
            engine::paintFrame(*m_document, m_frame);
            composed = true;
        } catch (const std::bad_alloc&) {
            // No frame: the invalid areas show white.
        }
    }
    for (const engine::Rect32& r : invalid) {
        const std::int32_t right = std::min({r.right, width, composed ? m_frame.width : width});
        const std::int32_t bottom =
            std::min({r.bottom, height, composed ? m_frame.height : height});
        for (std::int32_t y = std::max(r.top, 0); y < bottom; ++y) {
            std::uint32_t* out = m_shown.data() + std::size_t(y) * std::size_t(width);
            const std::uint8_t* row = composed ? m_frame.rowFromTop(y) : nullptr;
            for (std::int32_t x = std::max(r.left, 0); x < right; ++x) {
                if (!row) {
                    out[x] = 0xFFFFFFFFu;
                    continue;
                }
                out[x] = m_pixels[row[x]];
            }
        }
    }
    m_argb = m_shown;
    {
        // A playing movie shows over the frame in its child area.
        std::lock_guard guard(m_movieLock);
        if (m_movie && m_movie->shown && !m_movie->pixels.empty()) {
            const auto& r = m_movie->rect;
            for (std::int32_t y = std::max(r.top, 0); y < std::min(r.bottom, m_height); ++y) {
                const std::int32_t sy = y - r.top;
                if (sy >= m_movie->height) {
                    break;
                }
                for (std::int32_t x = std::max(r.left, 0); x < std::min(r.right, m_width); ++x) {
                    const std::int32_t sx = x - r.left;
                    if (sx < m_movie->width) {
                        m_argb[std::size_t(y) * std::size_t(m_width) + std::size_t(x)] =
                            m_movie->pixels[std::size_t(sy) * std::size_t(m_movie->width) +
                                            std::size_t(sx)];
                    }
                }
            }
        }
    }
    if (m_width > 0 && m_height > 0) {
        SDL_Rect area{0, 0, m_width, m_height};
        SDL_UpdateTexture(m_texture, &area, m_argb.data(), m_width * 4);
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture, &area, &area);
        SDL_RenderPresent(m_renderer);
    }
    if (m_document) {
        m_document->lastPaintTime = nowMs();
    }
}

bool SdlPlaybackWindow::saveScreenshot(const std::string& path) const {
    if (m_argb.empty()) {
        return false;
    }
    // A picture we start is removed again when it cannot be finished; a file that was
    // there before (or a device) is only written to.
    bool created = true;
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file && errno == EEXIST) {
        created = false;
        file = std::fopen(path.c_str(), "wb");
    }
    if (!file) {
        return false;
    }
    bool ok = std::fprintf(file, "P6\n%d %d\n255\n", m_width, m_height) > 0;
    for (std::uint32_t pixel : m_argb) {
        const unsigned char rgb[3] = {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8),
                                      std::uint8_t(pixel)};
        ok = ok && std::fwrite(rgb, 1, 3, file) == 3;
    }
    ok = std::fclose(file) == 0 && ok;
    if (!ok && created) {
        std::remove(path.c_str());
    }
    return ok;
}

void* SdlPlaybackWindow::createChild(void*, std::int32_t width, std::int32_t height) {
    std::lock_guard guard(m_movieLock);
    delete m_movie;
    m_movie = new (std::nothrow) MovieChild;
    if (m_movie) {
        m_movie->rect = {0, 0, width, height};
    }
    return m_movie;
}

void SdlPlaybackWindow::showChild(void* child) {
    std::lock_guard guard(m_movieLock);
    if (child && child == m_movie) {
        m_movie->shown = true;
    }
}

void SdlPlaybackWindow::moveChild(void* child, std::int32_t x, std::int32_t y, std::int32_t width,
                                  std::int32_t height) {
    std::lock_guard guard(m_movieLock);
    if (child && child == m_movie) {
        m_movie->rect = {x, y, x + width, y + height};
    }
    m_dirty = true;
}

void SdlPlaybackWindow::presentFrame(void* child, const std::uint32_t* pixels, std::int32_t width,
                                     std::int32_t height) {
    {
        std::lock_guard guard(m_movieLock);
        if (!child || child != m_movie) {
            return;
        }
        m_movie->width = width;
        m_movie->height = height;
        m_movie->pixels.assign(pixels, pixels + std::size_t(width) * std::size_t(height));
    }
    post({.toOwner = false, .message = kRepaintMessage});
}

void SdlPlaybackWindow::destroyChild(void* child) {
    std::lock_guard guard(m_movieLock);
    if (child && child == m_movie) {
        delete m_movie;
        m_movie = nullptr;
    }
    m_dirty = true;
}

} // namespace player
