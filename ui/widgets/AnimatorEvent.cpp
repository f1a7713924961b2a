/*
 * Ties the end of a clip to an action through the clip's name. AnimatorAddEvent writes that name
 * into the clip's event as its string parameter, onAnimationEvent picks out the events meant for
 * EndEvent, and EndEvent looks the name up in callDic.
 */
#include "ui/widgets/AnimatorEvent.h"

#include "engine/res/ComponentRegistry.h"

namespace Tool {

VELNOR_COMPONENT(AnimatorEvent, method("EndEvent", &AnimatorEvent::EndEvent));

namespace {
constexpr const char* kEndEvent = "EndEvent";
} // namespace

void AnimatorEvent::AnimatorAddEvent(Animator* animator, const std::string& animName, Action call) {
    for (AnimationClip& clip : animator->clips()) {
        if (clip.name != animName)
            continue;
        // Clearing first keeps a second registration for the same clip from firing the action
        // twice.
        clip.events.clear();
        callDic[animName] = call;
        clip.events.push_back({clip.length, kEndEvent, animName});
    }
    animator->rebind();
}

void AnimatorEvent::EndEvent(const std::string& callName) {
    const auto found = callDic.find(callName);
    if (found == callDic.end())
        return;
    // Copied: the action may replace itself in the map.
    const Action action = found->second;
    if (action)
        action();
}

void AnimatorEvent::onAnimationEvent(const AnimationEvent& event) {
    if (event.functionName == kEndEvent)
        EndEvent(event.stringParameter);
}

} // namespace Tool
