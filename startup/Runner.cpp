/*
 * Drives start-up as two routines in a row. Start sets the process-wide settings, asks for the
 * device information and starts TryGetUUID, which polls until the identifier is there and then
 * calls afterGetDeviceInfo. That opens the start screen and starts load(), which runs the stage
 * table one entry at a time and reports each percentage on the event bus. The change to the hall
 * waits for a separate LOAD_COMPLETE event, which load() does not send itself.
 */
#include "startup/Runner.h"

#include "core/BookManager.h"
#include "core/GameData.h"
#include "core/IGlobal.h"
#include "core/MyEvent.h"
#include "economy/LocalSaveManager.h"
#include "economy/MoneyChange.h"
#include "economy/ThemeManager.h"
#include "economy/TimeTaskManager.h"
#include "economy/UserData.h"
#include "engine/core/EventBus.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "platform/Native.h"
#include "platform/NativeReceiver.h"
#include "platform/NativeSender.h"
#include "platform/PayManager.h"
#include "screens/UIStart.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/UIManager.h"
#include "ui/framework/UIPrefabDic.h"
#include "ui/framework/UIRoot.h"

#include <clocale>
#include <locale>

namespace {

// Each stage reads what the stages above it loaded; a new stage is one line,
// placed by its percentage.
constexpr Runner::LoadStage s_loadStages[] = {
    {"LocalSaveManager.loadLocalSave", &LocalSaveManager::loadLocalSave, 40},
    {"GameData.Init", &GameData::Init, 50},
    {"PayManager.LoadPurchaseConfig", &PayManager::LoadPurchaseConfig, 60},
    {"BookManager.ReadBooksFromConfig",
     [] {
         // Reads each book's saved auto-unlock value, 0 when none is stored, so the local save has
         // to be loaded by an earlier stage.
         BookManager::ReadBooksFromConfig(
             [](int32_t id) { return LocalSaveManager::getBookIntValue(id, "autoUnlock", 0); });
     },
     70},
    {"UserData.Init", &UserData::Init, 80},
    {"ThemeManager.Init", &ThemeManager::Init, 99},
    {"TimeTaskManager.Init", [] { TimeTaskManager::instance()->Init(); }, 100},
};

// A null identifier and an empty one both count as not yet received.
bool haveUUID() {
    return IGlobal::uuid && !IGlobal::uuid->empty();
}

} // namespace

std::span<const Runner::LoadStage> Runner::loadStages() {
    return s_loadStages;
}

void Runner::Awake() {
    if (IGlobal::projectType == 2)
        EngineLog::setFilter(LogFilter::ErrorsOnly);
}

void Runner::Start() {
    node()->dontDestroyOnLoad();
    // Numbers, booleans and dates are formatted and parsed the culture-independent way.
    std::setlocale(LC_ALL, "C");
    // setlocale covers the C functions; this covers C++ streams, which take the global locale when
    // they are constructed.
    std::locale::global(std::locale::classic());
    Time::setTargetFrameRate(30);
    MoneyChange::onRefused = [] {
        UIAlert::ShowAlert("Your tickets and unlocks could not be saved on this phone, so they stay as they "
                           "were. Free some storage space and try again.");
    };
    NativeReceiver::Init();
    NativeSender::Init();
    NativeSender::NativeGetDeviceInfo();
    startRoutine(TryGetUUID());
}

// The identifier is looked at every frame, so start-up goes on in the frame
// after the host's answer; the wait is logged once a second.
Routine Runner::TryGetUUID() {
    double waited = 0;
    while (!haveUUID()) {
        if (waited >= maxUUIDWaitSeconds)
            co_return;
        // The counter starts at 0, so the first line is logged at once and the next when a full
        // second has passed. The limit is tested first, so at 20 s the routine ends without
        // another line.
        if (waited >= waitUUIDTime) {
            Debug::Log("等待获取UUID");
            ++waitUUIDTime;
        }
        co_await NextFrame{};
        waited += Time::deltaTime();
    }
    Debug::Log("获取到了UUID");
    afterGetDeviceInfo();
}

void Runner::afterGetDeviceInfo() {
    UIPrefabDic::Init();
    UIRoot::Init();
    Native::Init();
    UIManager::OpenUI<UIStart>();
    // Added before load() starts, so the event cannot come before its listener.
    EventBus::instance().add(MyEvent::LOAD_COMPLETE, this, &Runner::OnLoadComplete);
    startRoutine(load());
}

Routine Runner::load() {
    const std::span<const LoadStage> stages = loadStages();
    for (size_t i = 0; i < stages.size(); ++i) {
        // Operations run synchronously and block the frame; the percentage is sent after the work
        // it stands for. The 0.1 s waits between stages let frames pass: seven stages make six
        // waits.
        stages[i].operation();
        Debug::Log("load stage " + std::string(stages[i].name) +
                   " done: " + std::to_string(stages[i].percent) + "%");
        EventBus::instance().send(MyEvent::LOAD_PERCENT, Args{stages[i].percent});
        if (i + 1 < stages.size())
            co_await WaitForSeconds{0.1};
    }
    haveEnterGame = true;
}

void Runner::OnLoadComplete(int, const Args&) {
    Debug::Log("OnLoadComplete");
    // The Runner outlives this scene change because Start marked its node with dontDestroyOnLoad.
    node()->engine().scenes().loadScene("Hall");
    UIManager::CloseUI<UIStart>();
    UIManager::OpenUI("UIHall");
}

void Runner::OnApplicationPause(bool pause) {
    Debug::Log(std::string("OnApplicationPause") + (pause ? "True" : "False"));
    // On resume the time tasks are initialised again, but not before load() has finished, since
    // their stage relies on the ones before it.
    if (!pause && haveEnterGame)
        TimeTaskManager::instance()->Init();
}

void Runner::OnDestroy() {
    EventBus::instance().remove(MyEvent::LOAD_COMPLETE, this, &Runner::OnLoadComplete);
}
