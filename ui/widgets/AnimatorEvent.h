#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Animation.h"

#include <functional>
#include <map>
#include <string>

namespace Tool {

// Calls a named action when an animation clip reaches its end. It sits on the
// animator's node, where the clips' events arrive.
class AnimatorEvent : public Component, public IAnimationEventReceiver {
public:
    using Action = std::function<void()>;

    // Clip name to the action its end calls.
    std::map<std::string, Action, std::less<>> callDic;

    // Gives every clip of the animator named `animName` a single event, at its
    // full length, that calls EndEvent(animName); `call` becomes the action for
    // that name. The animator is rebound afterwards.
    void AnimatorAddEvent(Animator* animator, const std::string& animName, Action call);
    void EndEvent(const std::string& callName);

    void onAnimationEvent(const AnimationEvent& event) override;
};

} // namespace Tool
