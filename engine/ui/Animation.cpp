/*
 * Plays one clip at a time: a clock moves on by each frame's game time, and the events it passes
 * go to the receivers on the animator's node. Starting and stopping set the clip index, the clock
 * and the start flag together, and Update reads all three. Update stores the new state before it
 * calls a receiver, because a receiver may call back into the animator.
 */
#include "engine/ui/Animation.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/res/ComponentRegistry.h"

#include <algorithm>
#include <iterator>

VELNOR_COMPONENT(Animator, field("clipNames", &Animator::clipNames, &Animator::setClipNames),
                 field("clipLengths", &Animator::clipLengths, &Animator::setClipLengths),
                 field("defaultClip", &Animator::defaultClip, &Animator::setDefaultClip));

AnimationClip& Animator::addClip(std::string name, float length) {
    m_clips.push_back({std::move(name), length, {}});
    return m_clips.back();
}

void Animator::play(std::string_view clipName) {
    const auto found = std::find_if(m_clips.begin(), m_clips.end(),
                                    [&](const AnimationClip& clip) { return clip.name == clipName; });
    if (found == m_clips.end()) {
        Debug::LogWarning("Animator on \"" + node()->name() + "\" has no clip \"" + std::string(clipName) +
                          "\"");
        stop();
        return;
    }
    m_playing = static_cast<int>(found - m_clips.begin());
    m_time = 0;
    m_atStart = true;
}

void Animator::stop() {
    m_playing = -1;
    m_time = 0;
    m_atStart = false;
}

void Animator::rebind() {
    if (m_defaultClip.empty())
        stop();
    else
        play(m_defaultClip);
}

std::vector<std::string> Animator::clipNames() const {
    std::vector<std::string> names;
    for (const AnimationClip& clip : m_clips)
        names.push_back(clip.name);
    return names;
}

void Animator::setClipNames(std::vector<std::string> names) {
    // Clips past the new count are dropped with their events; those that stay keep their length
    // and events, and only the name is replaced.
    m_clips.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        m_clips[i].name = std::move(names[i]);
}

std::vector<float> Animator::clipLengths() const {
    std::vector<float> lengths;
    for (const AnimationClip& clip : m_clips)
        lengths.push_back(clip.length);
    return lengths;
}

void Animator::setClipLengths(std::vector<float> lengths) {
    // Grows the list but does not shrink it, so a shorter list of lengths leaves the later clips
    // as they are.
    m_clips.resize(std::max(m_clips.size(), lengths.size()));
    for (size_t i = 0; i < lengths.size(); ++i)
        m_clips[i].length = lengths[i];
}

void Animator::OnEnable() {
    if (!m_defaultClip.empty())
        play(m_defaultClip);
}

void Animator::Update() {
    if (m_playing < 0)
        return;
    const AnimationClip& clip = m_clips[static_cast<size_t>(m_playing)];
    const float from = m_time;
    // Playback stops exactly at the clip's end: at 0.9 in a clip of length 1, a frame of 0.25
    // gives 1, not 1.15.
    const float to = std::min(clip.length, from + static_cast<float>(Time::deltaTime()));
    const bool includeFrom = m_atStart;
    const auto isDue = [&](const AnimationEvent& event) {
        // The start of the step is left out because the previous update already ran it. Going from
        // 0.2 to 0.3 runs an event at 0.3 but not one at 0.2; only the first update after play
        // also takes its starting time.
        return (event.time > from || (includeFrom && event.time >= from)) && event.time <= to;
    };
    // Copied before they run: an event may change the clips or start another one.
    std::vector<AnimationEvent> due;
    if (std::any_of(clip.events.begin(), clip.events.end(), isDue))
        std::copy_if(clip.events.begin(), clip.events.end(), std::back_inserter(due), isDue);
    // Stored before the events run, so that a play or stop called by a receiver is not overwritten
    // here.
    m_time = to;
    m_atStart = false;
    if (to >= clip.length)
        m_playing = -1;
    // Stable, so events with the same time run in the order they were added.
    std::stable_sort(due.begin(), due.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    for (const AnimationEvent& event : due)
        for (size_t i = 0; i < node()->componentCount(); ++i)
            if (auto* receiver = dynamic_cast<IAnimationEventReceiver*>(node()->component(i));
                receiver && node()->component(i)->isActiveAndEnabled())
                receiver->onAnimationEvent(event);
}
