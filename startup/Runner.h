#pragma once

#include "engine/core/Args.h"
#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"

#include <cstdint>
#include <span>
#include <string_view>

// The spine of start-up, held by the start-up scene: engine settings, the
// device-information request, the wait for the installation identifier, the
// load stages, and the change to the hall scene on load-complete. It lives for
// the whole run.
class Runner : public SingleInstance<Runner> {
public:
    // One load stage: its operation, then LOAD_PERCENT with `percent`.
    struct LoadStage {
        std::string_view name;
        void (*operation)();
        int32_t percent;
    };
    // The stages in the order they run, 0.1 s apart.
    static std::span<const LoadStage> loadStages();

    // Seconds of game time start-up waits for the identifier before it gives up.
    static constexpr int32_t maxUUIDWaitSeconds = 20;

    // Set once the last load stage has run; never cleared.
    bool haveEnterGame = false;
    // Seconds of the identifier wait begun so far, each logged once.
    int32_t waitUUIDTime = 0;

    void OnLoadComplete(int key, const Args& param);

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool pause) override;
    void OnDestroy() override;

private:
    Routine TryGetUUID();
    void afterGetDeviceInfo();
    Routine load();
};
