/*
 * Gives the engine tests a component whose lifecycle overrides write to a journal owned by the
 * test, so the order of callbacks across several probes can be compared as one list of strings.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"

#include <functional>
#include <string>
#include <vector>

// Records its lifecycle callbacks as "<tag>:<callback>" and runs an optional
// action inside any of them, so tests can change the tree mid-callback.
class Probe : public Component {
public:
    Probe(std::vector<std::string>& journal, std::string tag)
        : m_journal(journal)
        , m_tag(std::move(tag)) {}

    std::function<void()> onAwake, onEnable, onStart, onUpdate, onLateUpdate, onDisable, onDestroy;
    std::function<void(bool)> onPause;
    int updates = 0;

protected:
    void Awake() override { record("Awake", onAwake); }
    void OnEnable() override { record("OnEnable", onEnable); }
    void Start() override { record("Start", onStart); }
    void Update() override {
        ++updates;
        record("Update", onUpdate);
    }
    void LateUpdate() override { record("LateUpdate", onLateUpdate); }
    void OnDisable() override { record("OnDisable", onDisable); }
    void OnDestroy() override { record("OnDestroy", onDestroy); }
    void OnApplicationPause(bool paused) override {
        // Written out here because record() takes an action without arguments, while onPause needs
        // the flag.
        m_journal.push_back(m_tag + ":Pause" + (paused ? "True" : "False"));
        if (onPause)
            onPause(paused);
    }

private:
    // The entry goes in before the action runs, so whatever the action sets off appears after it
    // in the journal.
    void record(const char* callback, const std::function<void()>& action) {
        m_journal.push_back(m_tag + ":" + callback);
        if (action)
            action();
    }

    // A reference: the journal must outlive the probe, as OnDestroy still writes to it.
    std::vector<std::string>& m_journal;
    std::string m_tag;
};
