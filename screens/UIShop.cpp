/*
 * Runs the ticket shop from a tap on a pack row to the animated reward. A tap goes through
 * OnBtnClick to PayManager, and the result comes back through receiver() to payResult, which
 * credits the record and hands the gained amount to flyItemAfterBuy. From there the work moves to
 * tweens whose callbacks hold Ref handles instead of the shop itself, and the first icon to land
 * starts countTo. The flag `buying` ties the two halves together: it is set when a reward starts,
 * blocks new taps and further rewards, and is cleared by the callback that ends the count-up.
 */
#include "screens/UIShop.h"

#include "core/GameData.h"
#include "economy/UserData.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Sprite.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNode.h"
#include "platform/PayManager.h"
#include "ui/framework/BoxedText.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/UIRoot.h"
#include "ui/framework/WaitManager.h"
#include "ui/framework/WindowParts.h"
#include "ui/widgets/Touch.h"

#include <algorithm>
#include <memory>

VELNOR_COMPONENT(UIShop, inherits<UIWindow>(), field("item1", &UIShop::item1), field("item2", &UIShop::item2),
                 field("item3", &UIShop::item3), field("item4", &UIShop::item4),
                 field("shop_sheet", &UIShop::shop_sheet));

namespace {

// With ten icons 0.1 s apart, the first lands at 0.8 s and the last, launched at 0.9 s, at 1.7 s.
// The count-up starts at 0.8 s and has nine gaps of 0.1 s, so it ends together with the last
// landing.
constexpr double kFlight = 0.8;
constexpr double kLaunchGap = 0.1;
constexpr double kTick = 0.1;
constexpr int kTicks = 10;

// The stored type must be exactly Ref<T>: the pointer form of any_cast gives null for any other
// type, a raw T* included. A wrong type is therefore logged like a missing argument, and the
// caller gets an empty reference.
template <class T>
Ref<T> argumentAt(const Args& paramArr, size_t index, const char* what) {
    if (index < paramArr.size())
        if (const Ref<T>* ref = std::any_cast<Ref<T>>(&paramArr[index]))
            return *ref;
    Debug::LogError(std::string("UIShop: opened without ") + what + ": " + BoxedText::of(paramArr));
    return {};
}

Vec2 worldPositionOf(const Node* node) {
    const RectTransform* rect = RectTransform::of(node);
    return rect ? rect->worldRect().center() : Vec2{};
}

} // namespace

void UIShop::ShowUI(const Args& paramArr, std::function<void()>) {
    flyToTarget = argumentAt<Node>(paramArr, 0, "the opener's ticket icon");
    numberTarget = argumentAt<Text>(paramArr, 1, "the opener's balance text");
}

void UIShop::Start() {
    UIWindow::Start();
    WindowParts::setShown(shop_sheet, true);
    for (const Ref<Node>* row : {&item1, &item2, &item3, &item4})
        if (Node* node = row->get())
            Tool::GetTouch(node, true)->end = [this](PointerEvent& event) { OnBtnClick(event); };
    // Results that no tap on a row asked for, such as a re-delivered order, reach this shop as
    // well while it is open.
    PayManager::payCallback = receiver();
}

void UIShop::OnDestroy() {
    UIWindow::OnDestroy();
    PayManager::payCallback = nullptr;
}

// Holds a Ref and not `this`, because the store may answer after the window has been destroyed.
std::function<void(int, const std::string&)> UIShop::receiver() {
    return [shop = Ref<UIShop>(this)](int result, const std::string& msg) {
        if (UIShop* open = shop.get())
            open->payResult(result, msg);
        else
            PayManager::defaultCallback(result, msg);
    };
}

// The third row has n = 2 and so gives 103. The test of `row` keeps a null press from matching an
// item field that is unset, which would otherwise count as a row.
int32_t UIShop::itemIdOf(const Node* row) const {
    const Ref<Node>* rows[] = {&item1, &item2, &item3, &item4};
    for (int32_t n = 0; n < 4; ++n)
        if (row && rows[n]->get() == row)
            return 101 + n;
    return 0;
}

void UIShop::OnBtnClick(PointerEvent& event) {
    Node* pressed = event.pointerPress.get();
    Debug::Log("点击了按钮" + (pressed ? pressed->name() : std::string()));
    const int32_t id = itemIdOf(pressed);
    if (id == 0 || buying)
        return;
    // A second purchase started now would overwrite currentShopItem, currentItemOnUI and
    // m_rowOrder while the first still needs them.
    if (PayManager::purchasePending) {
        Debug::Log("UIShop: a purchase is waiting for the store; the row is ignored");
        return;
    }
    std::shared_ptr<ShopItem> item = PayManager::getShopItemById(id);
    if (!item) {
        Debug::LogError("UIShop: the price list has no item " + std::to_string(id) +
                        "; the row buys nothing");
        return;
    }
    PayManager::currentShopItem = item;
    currentItemOnUI = pressed;
    PayManager::Purchase(std::move(item), receiver());
    // Kept so that payResult can tell the record of this purchase from that of another order.
    m_rowOrder = PayManager::orderNumber;
}

void UIShop::payResult(int result, const std::string& msg) {
    WaitManager::EndWait();
    if (result != 0) {
        currentItemOnUI = nullptr;
        UIAlert::ShowAlert(msg, false);
        return;
    }
    const std::optional<PayManager::PurchaseRecord> record = PayManager::readPurchaseRecord(msg);
    // A re-delivered order that no row of this shop started flies from the
    // shop's centre.
    Node* from =
        currentItemOnUI && record && record->orderNumber == m_rowOrder ? currentItemOnUI.get() : node();
    // Cleared only after `from` has been chosen, so that a later result does not start its icons
    // at this row.
    currentItemOnUI = nullptr;
    // Read before the credit, since the difference is the amount to animate: 50 before and 150
    // after give 100. In the condition below, creditRecord has to stay the left operand of ||, or
    // a purchase that arrives during a reward would not be credited at all.
    const int64_t before = UserData::getTicket();
    // Only a purchase credited now, and on disk, is rewarded, one at a time;
    // the purchase flow announces the others.
    if (PayManager::creditRecord(msg) != PayManager::Credit::Credited || buying)
        return;
    purchaseData = msg;
    flyItemAfterBuy(static_cast<int32_t>(UserData::getTicket() - before), from);
}

void UIShop::flyItemAfterBuy(int32_t addValue, Node* fromObj) {
    buying = true;
    const int64_t to = UserData::getTicket();
    const int64_t from = to - addValue;
    // The balance was announced with the credit; it counts up from before it.
    WindowParts::setText(numberTarget, std::to_string(from));
    // Everything after this point holds only references that notice the
    // shop's end, so the reward finishes without it.
    auto countUp = [target = numberTarget, from, to, done = endOfReward()] {
        countTo(target, from, to, done);
    };
    // Without a layer the count-up still has to run, because its end is what clears `buying`;
    // otherwise the rows would stay blocked.
    Node* layer = UIRoot::m_EffectCanvas.get();
    if (!layer) {
        Debug::LogError("UIShop: the UI root has no effect layer; the reward has no icons");
        countUp();
        return;
    }
    const std::shared_ptr<const Sprite> sprite =
        GameData::atlas1 ? GameData::atlas1->getSprite(iconSprite) : nullptr;
    const Vec2 start = worldPositionOf(fromObj);
    // Without a target the icons shrink where they are, and their arrival still starts the
    // count-up.
    const Vec2 destination = flyToTarget ? worldPositionOf(flyToTarget.get()) : start;
    // Shared through a pointer because `arrive` is copied into the callbacks of the icons; a plain
    // bool would give each copy its own flag and start several count-ups.
    auto arrived = std::make_shared<bool>(false);
    // The first icon to arrive starts the count-up; every arrival removes its icon.
    auto arrive = [arrived, countUp](Node* icon) {
        Node::destroy(icon);
        if (*arrived)
            return;
        *arrived = true;
        countUp();
    };
    Sequence launches = Tweens::sequence();
    launches.pause();
    for (int i = 0; i < iconCount; ++i) {
        // The icons are all created now but stay hidden until their launch. They take no raycasts,
        // so they do not catch taps meant for what lies below them, and the native size can be set
        // only once the sprite is known.
        Node* icon = UiNode::create("flyTemp", layer);
        auto* image = icon->addComponent<Image>();
        image->setRaycastTarget(false);
        image->setSprite(sprite);
        image->setNativeSize();
        RectTransform::of(icon)->setWorldPosition(start);
        icon->setActive(false);
        launches.appendCallback([icon = Ref<Node>(icon), destination, arrive] {
            Node* flying = icon.get();
            if (!flying)
                return;
            flying->setActive(true);
            RectTransform* rect = RectTransform::of(flying);
            UiTweens::scale(rect, 0.5f, kFlight).setEase(Ease::OutQuad);
            UiTweens::move(rect, destination, kFlight).setEase(Ease::OutQuad).onComplete([icon, arrive] {
                if (Node* landed = icon.get())
                    arrive(landed);
            });
        });
        if (i < iconCount - 1)
            launches.appendInterval(kLaunchGap);
    }
    launches.play();
}

// Wraps the callback so that `buying` is cleared after it has run, if the shop still exists.
// Unlike endOfReward, it leaves `to` on display and does not read the balance again.
void UIShop::changeNumber(const Ref<Text>& target, int64_t from, int64_t to, std::function<void()> callback) {
    countTo(target, from, to, [callback = std::move(callback), shop = Ref<UIShop>(this)] {
        if (callback)
            callback();
        if (UIShop* open = shop.get())
            open->buying = false;
    });
}

// Reads the balance when it runs, not when it is made: if a reward counts to 200 and another 50
// are credited meanwhile, the text ends at 250.
std::function<void()> UIShop::endOfReward() {
    return [target = numberTarget, shop = Ref<UIShop>(this)] {
        // A purchase credited during the reward shows too.
        WindowParts::setText(target, std::to_string(UserData::getTicket()));
        if (UIShop* open = shop.get())
            open->buying = false;
    };
}

// `done` must not be empty, as it is called without a test. A gain of 105 gives a step of 10, so
// the ten ticks add 100 and the closing callback sets the exact end value. A gain of 7 uses a step
// of 1, reaches the end at the seventh tick and is held there by std::min.
void UIShop::countTo(const Ref<Text>& target, int64_t from, int64_t to, std::function<void()> done) {
    const int64_t step = to - from < kTicks ? 1 : (to - from) / kTicks;
    auto total = std::make_shared<int64_t>(from);
    Sequence count = Tweens::sequence();
    for (int i = 0; i < kTicks; ++i) {
        count.appendCallback([target, total, step, to] {
            *total = std::min(to, *total + step);
            WindowParts::setText(target, std::to_string(*total));
        });
        if (i < kTicks - 1)
            count.appendInterval(kTick);
    }
    // Follows the tenth tick with no gap, so the remainder left by the integer division appears at
    // once.
    count.appendCallback([target, to, done = std::move(done)] {
        WindowParts::setText(target, std::to_string(to));
        done();
    });
}
