#include "engine_action.h"

#include "action_eval.h"
#include "engine_script.h"
#include "four_cc.h"
#include "serialize_context.h"

namespace engine {
namespace {

// Defaults come from the member initialisers; init only sets the kind.
void baseInit(EngineAction& a) {
    a.kind = 0;
}

void baseDestroy(EngineAction& a) {
    a.path.clear();
    a.linkText.reset();
    a.label.reset();
}

void noSerialize(EngineAction&, SerializeContext&) {}
void noApply(EngineAction&, ApplyContext&) {}
void noReset(EngineAction&) {}
void noTest(EngineAction&, std::int32_t, std::int32_t, EngineScript&) {}

void loopReset(EngineAction& a) {
    a.loopCounter = 0;
}

// Enabled = (pointer inside the rectangle) XOR invert: invert 1 enables the script
// only outside; any other nonzero invert leaves it enabled wherever the pointer is.
void pointerTest(EngineAction& a, std::int32_t x, std::int32_t y, EngineScript& script) {
    const bool inside = a.testLeft <= x && x <= a.testRight && a.testTop <= y && y <= a.testBottom;
    script.enabledThisTick = std::int32_t(inside) ^ std::int32_t(a.testInvert);
}

template <ActionKindTag Tag> void kindInit(EngineAction& a) {
    a.kind = std::uint32_t(Tag);
    a.isLoop = Tag == ActionKindTag::LOOP ? 1 : 0;
}

using InitFn = void (*)(EngineAction&);

InitFn initFor(ActionKindTag kind) {
    using enum ActionKindTag;
    switch (kind) {
    case POSN: return kindInit<POSN>;
    case PATH: return kindInit<PATH>;
    case ROTR: return kindInit<ROTR>;
    case SCAL: return kindInit<SCAL>;
    case BSTR: return kindInit<BSTR>;
    case LAYR: return kindInit<LAYR>;
    case COLR: return kindInit<COLR>;
    case TRAN: return kindInit<TRAN>;
    case BROP: return kindInit<BROP>;
    case GRAD: return kindInit<GRAD>;
    case PALA: return kindInit<PALA>;
    case VOLS: return kindInit<VOLS>;
    case WAIT: return kindInit<WAIT>;
    case LOOP: return kindInit<LOOP>;
    case LINK: return kindInit<LINK>;
    case TMPO: return kindInit<TMPO>;
    case TEST: return kindInit<TEST>;
    case TRNS: return kindInit<TRNS>;
    case PAMB: return kindInit<PAMB>;
    case LINE: return kindInit<LINE>;
    case None: break;
    }
    return baseInit;
}

} // namespace

EngineAction::EngineAction() : ops(baseActionOps()) {}

EngineAction::~EngineAction() {
    if (ops.destroy) {
        ops.destroy(*this);
    }
}

ActionOps baseActionOps() {
    return ActionOps{
        .init = baseInit,
        .destroy = baseDestroy,
        .serialize = noSerialize,
        .apply = noApply,
        .reset = noReset,
        .test = noTest,
    };
}

ActionOps makeActionOps(std::uint32_t kindTag) {
    ActionOps ops = baseActionOps();
    if (!isKnownActionKind(kindTag)) {
        return ops;
    }
    const auto kind = ActionKindTag{kindTag};
    ops.init = initFor(kind);
    ops.serialize = actionSerializer(kindTag); // the file format's reader and writer
    if (kind == ActionKindTag::WAIT || kind == ActionKindTag::LOOP) {
        ops.reset = loopReset;
    }
    if (kind == ActionKindTag::TEST) {
        ops.test = pointerTest;
    }
    installActionPlaybackOps(ops, kindTag);
    return ops;
}

std::unique_ptr<EngineAction> createAction(std::uint32_t kindTag) {
    auto action = std::make_unique<EngineAction>();
    action->ops.init(*action);
    action->ops = makeActionOps(kindTag);
    action->ops.init(*action);
    return action;
}

} // namespace engine
