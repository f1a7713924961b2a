#pragma once

#include "engine/core/Args.h"
#include "engine/core/Object.h"
#include "ui/framework/UIWindow.h"

class ReadingSession;

#include <functional>
#include <memory>

class Node;
class Text;
struct Chapter;
struct PointerEvent;

// The dialog that unlocks one locked chapter for its price in tickets. With
// the balance short of the price, an alert offers the shop instead; its OK
// opens the shop with the opener's ticket icon and balance text and closes the
// dialog. A chapter that has become readable while the dialog was open is not
// paid for again: the dialog just closes. It unlocks through the reading
// session of the open book, which it gets from its opener, and
// wears the reader's theme.
class UIUnlock : public UIWindow {
public:
    Ref<Node> btn_unlock;
    std::shared_ptr<Chapter> chapter;
    // The opener's ticket icon and balance text, handed on to the shop.
    Ref<Node> fly_to_icon;
    Ref<Text> money_text;
    // The dialog's own balance line.
    Ref<Text> balance_text;

    // [the Chapter (std::shared_ptr<Chapter>), the opener's fly_to_icon
    // (Ref<Node>), the opener's money_text (Ref<Text>), the book's session
    // (std::weak_ptr<ReadingSession>)]; the callback is not used.
    void ShowUI(const Args& paramArr, std::function<void()> callback) override;
    void OnBtnClick(PointerEvent& eventData);
    void unlock();
    void OnMoneyChange(int key, const Args& param);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void showBalance();

    std::weak_ptr<ReadingSession> m_session;
};
