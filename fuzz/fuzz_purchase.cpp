// A purchase record in the default handling, on a fresh save, its receipt
// signed with the store's key in place of the signature it had: a record
// whose signed receipt names its order and a pack of the price list is
// credited once, under its order number, and consumed; any other record
// credits nothing and consumes nothing; the same record again is only
// consumed. The record as it came, unsigned, credits nothing. A failure
// shows its text in an alert.
#include "core/IGlobal.h"
#include "economy/Base64.h"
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
#include <memory>
#include <openssl/evp.h>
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

EVP_PKEY* storeKey() {
    static EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    return key;
}

std::string publicKey() {
    std::string raw(32, '\0');
    size_t length = raw.size();
    EVP_PKEY_get_raw_public_key(storeKey(), reinterpret_cast<unsigned char*>(raw.data()), &length);
    return Base64::encode(raw);
}

// The record with its signature piece replaced by the store's signature of its receipt.
std::string signedRecord(const std::string& record, const PayManager::PurchaseRecord& read) {
    const std::string_view separator = PayManager::recordSeparator;
    const size_t first = record.find(separator);
    const size_t second = record.find(separator, first + separator.size());
    const size_t third = record.find(separator, second + separator.size());
    std::string signature(64, '\0');
    size_t length = signature.size();
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, storeKey()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(read.receipt.data()), read.receipt.size()) != 1)
        std::abort();
    return record.substr(0, second + separator.size()) + Base64::encode(signature) + record.substr(third);
}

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
        PayManager::storePublicKey = publicKey();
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

    const std::string input(FuzzSupport::text(data, size));
    const std::optional<PayManager::PurchaseRecord> read = PayManager::readPurchaseRecord(input);
    if (read && PayManager::verifyRecord(input))
        std::abort(); // a signature the fuzzer made up was taken for the store's
    const std::string record = read ? signedRecord(input, *read) : input;
    const std::optional<PayManager::VerifiedPurchase> verified = PayManager::verifyRecord(record);
    const std::shared_ptr<ShopItem> item =
        verified ? PayManager::getShopItemByItemId(verified->productId) : nullptr;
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
