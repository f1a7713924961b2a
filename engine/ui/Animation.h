#pragma once

#include "engine/core/Component.h"

#include <string>
#include <string_view>
#include <vector>

// A point on a clip's timeline: when playback passes `time` (seconds from the
// clip's start), `functionName` is called with `stringParameter` on the
// animation-event receivers of the animator's node.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
};

struct AnimationClip {
    std::string name;
    // Seconds of game time.
    float length = 0;
    // In the order they were added; playback runs them by time.
    std::vector<AnimationEvent> events;
};

// A component that takes the events of the clips played on its node.
class IAnimationEventReceiver {
public:
    virtual void onAnimationEvent(const AnimationEvent& event) = 0;

protected:
    ~IAnimationEventReceiver() = default;
};

// A stand-in for an animation controller: named clips of a length, played in
// game time, that animate nothing but run their events as playback passes
// them. A clip plays once and stops at its end. The default clip, when set,
// plays from its start whenever the node is shown and after a rebind.
class Animator : public Component {
public:
    // The controller's clips. Changed events take effect from the next update.
    std::vector<AnimationClip>& clips() { return m_clips; }
    const std::vector<AnimationClip>& clips() const { return m_clips; }
    AnimationClip& addClip(std::string name, float length);

    const std::string& defaultClip() const { return m_defaultClip; }
    void setDefaultClip(std::string name) { m_defaultClip = std::move(name); }

    // Plays the named clip from its start; an unknown name logs a warning and stops playback.
    void play(std::string_view clipName);
    void stop();
    bool isPlaying() const { return m_playing >= 0; }
    // Returns to the default state: the default clip from its start, or nothing playing.
    void rebind();

    // For templates: the clips' names and lengths, in clip order.
    std::vector<std::string> clipNames() const;
    void setClipNames(std::vector<std::string> names);
    std::vector<float> clipLengths() const;
    void setClipLengths(std::vector<float> lengths);

protected:
    void OnEnable() override;
    void Update() override;
    bool needsNextFrame() const override { return isPlaying(); }

private:
    std::vector<AnimationClip> m_clips;
    std::string m_defaultClip;
    // Index of the clip playing, or -1.
    int m_playing = -1;
    float m_time = 0;
    // No update has run since the clip started, so events at its start are still due.
    bool m_atStart = false;
};
