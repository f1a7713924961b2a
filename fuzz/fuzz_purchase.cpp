// A purchase record in the default handling, on a fresh save: a record that
// names a pack of the price list is credited once, under its order number,
// and consumed; any other record credits nothing and consumes nothing; the
// same record again is only consumed. A failure shows its text in an alert.
#include "core/IGlobal.h"
#include "economy/LocalSaveManager.h"
#include "economy/UserData.h"
#include "engine/core/Engine.h"
#include "engine/device/HostActivity.h"
#include "engine/device/Preferences.h"
#include "engine/device/Screen.h"
#include "engine/res/Resources.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Native.h"
#include "platform/NativeReceiver.h"
#include "platform/NativeSender.h"
#include "platform/PayManager.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/UIManager.h"
#include "ui/framework/UIPrefabDic.h"
#include "ui/framework/UIRoot.h"
#include "ui/framework/WaitManager.h"

#include <cstdlib>
#include <vector>

namespace {

// Keeps the order numbers the app asks the store to consume.
class ConsumingHost final : public HostActivity {
public:
    void call(const std::string& method, const HostArgs& args) override {
        if (method == "consumeInventory" && !args.empty())
            if (const auto* order = std::get_if<std::string>(&args[0]))
                consumed.push_back(*order);
    }
    std::vector<std::string> consumed;
};

Engine& scene(ConsumingHost& host) {
    static Engine* engine = [&host] {
        Resources::setRoots({VELNOR_FUZZ_ASSETS});
        Screen::setSize(540, 960);
        auto* made = new Engine;
        HostActivity::setCurrentActivity(&host);
        UIPrefabDic::Init();
        UIRoot::Init();
        NativeReceiver::Init();
        NativeSender::Init();
        Native::Init();
        IGlobal::uuid = "fuzz";
        PayManager::LoadPurchaseConfig();
        if (PayManager::shopItemList.empty())
            std::abort();
        return made;
    }();
    return *engine;
}

void closeAlerts(Engine& engine) {
    while (UIManager::GetWindow<UIAlert>())
        UIManager::CloseUI<UIAlert>();
    engine.tick(1.0 / 30);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::quietLog();
    static ConsumingHost host;
    Engine& engine = scene(host);
    FuzzSupport::clearScratch();
    DeviceResult<Preferences> store = Preferences::open(FuzzSupport::scratchFolder() / "preferences.json");
    if (!store.ok())
        std::abort();
    Preferences::setCurrent(&store.value());
    LocalSaveManager::loadLocalSave();
    UserData::Init();
    host.consumed.clear();

    const std::string record(FuzzSupport::text(data, size));
    const std::optional<PayManager::PurchaseRecord> read = PayManager::readPurchaseRecord(record);
    const std::shared_ptr<ShopItem> item = PayManager::itemOfRecord(record);
    if (item && !read)
        std::abort();
    for (int delivery = 1; delivery <= 2; ++delivery) {
        const int64_t before = UserData::recharge;
        WaitManager::StartWait();
        PayManager::defaultCallback(0, record);
        if (WaitManager::haveWait)
            std::abort();
        const int64_t credited = UserData::recharge - before;
        if (credited != (item && delivery == 1 ? item->itemAmount : 0))
            std::abort();
        if (host.consumed.size() != (item ? size_t(delivery) : 0u))
            std::abort();
        if (item && (host.consumed.back() != read->orderNumber ||
                     !LocalSaveManager::isOrderCredited(read->orderNumber)))
            std::abort();
        closeAlerts(engine);
    }
    // What the save holds is what a restart finds.
    const int64_t balance = UserData::recharge;
    LocalSaveManager::loadLocalSave();
    UserData::Init();
    if (UserData::recharge != balance)
        std::abort();

    PayManager::defaultCallback(1, record);
    if (UserData::recharge != balance || host.consumed.size() != (item ? 2u : 0u))
        std::abort();
    closeAlerts(engine);
    Preferences::setCurrent(nullptr);
    return 0;
}
