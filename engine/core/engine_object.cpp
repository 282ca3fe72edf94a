#include "engine_object.h"

#include <algorithm>
#include <atomic>

#include "engine_script.h"
#include "four_cc.h"

namespace engine {
namespace {
std::atomic<std::int32_t> g_screenPixelsPerInch{96};
} // namespace

EngineObject::EngineObject() : ops(baseObjectOps()) {}

EngineObject::~EngineObject() {
    if (ops.destroy) {
        ops.destroy(*this);
    }
}

ObjectInstance* EngineObject::findInstance(std::uint32_t scriptId) const {
    const auto it = std::ranges::find_if(
        instances, [scriptId](const auto& instance) { return instance->scriptId == scriptId; });
    return it == instances.end() ? nullptr : it->get();
}

std::unique_ptr<EngineObject> createObject(EngineDocument* document, std::uint32_t typeTag) {
    auto object = std::make_unique<EngineObject>();
    object->document = document;
    object->ops.init(*object);
    object->ops = makeObjectOps(typeTag);
    object->ops.init(*object);
    return object;
}

void setScreenPixelsPerInch(std::int32_t pixelsPerInch) {
    g_screenPixelsPerInch = pixelsPerInch > 0 ? pixelsPerInch : 96;
}

std::int32_t screenPixelsPerInch() {
    return g_screenPixelsPerInch;
}

std::int32_t fontHeightForPointSize(std::int32_t pointSize, std::int32_t pixelsPerInch) {
    // 64-bit so that absurd sizes cannot overflow; C++ division truncates toward zero.
    const std::int64_t height = (-std::int64_t(pointSize) * pixelsPerInch - 36) / 72;
    return std::int32_t(std::clamp<std::int64_t>(height, INT32_MIN, INT32_MAX));
}

} // namespace engine
