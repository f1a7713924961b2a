// The reader's progress: saving the reading position, the unlock request of a
// locked row, following the scroll view and the auto-unlock switch. What they
// decide is the reading session's (economy/ReadingSession.h).

#include "core/Book.h"
#include "core/Chapter.h"
#include "core/ChapterKit.h"
#include "economy/LocalSaveManager.h"
#include "engine/core/Log.h"
#include "engine/ui/Toggle.h"
#include "platform/AppflyerManager.h"
#include "screens/ReaderListen.h"
#include "screens/UIRead.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/UIManager.h"

Routine UIRead::SavePositionTimer() {
    while (true) {
        SaveReadPosition();
        co_await WaitForSeconds{savePeriod};
    }
}

void UIRead::SaveReadPosition() {
    if (!m_session)
        return;
    // The text may have moved since the view last announced it this frame.
    OnChapterScroll();
    m_session->savePosition();
}

void UIRead::requestUnlock(const std::shared_ptr<Chapter>& chapter) {
    if (!m_session)
        return;
    if (m_session->haveLockBefore(*chapter)) {
        UIAlert::ShowAlert("Please unlock the previous chapters first");
        return;
    }
    UIManager::OpenUI("UIUnlock", Args{chapter, fly_to_icon, money_text, session()});
}

void UIRead::OnChapterScroll() {
    if (!m_session)
        return;
    m_session->follow(visibleText());
    if (layOutNearView())
        if (ReaderListen* listen = node()->getComponent<ReaderListen>())
            listen->showHighlight();
    noteMove();
    hideBarsOnReading();
    updateFooter();
}

// Only the reader's own drags and glides count, not a move made by code or
// the text shifted under a sliding title bar.
void UIRead::hideBarsOnReading() {
    const float top = visibleText().top;
    const bool down = top - m_lastScrollTop >= hideBarsAfter;
    if (down || top < m_lastScrollTop || !inMotion())
        m_lastScrollTop = top;
    const bool panelShown = (font_size_panel && font_size_panel->activeSelf()) ||
                            (theme_color_panel && theme_color_panel->activeSelf());
    if (down && inMotion() && barShown() && !m_barSlide.isActive() && !panelShown)
        SliderAction(slideSeconds, bottom_bar.get(), false);
}

void UIRead::OnChapterAutoUnlock(Toggle* toggle) {
    if (!m_book || !toggle || m_book->autoUnlock == toggle->isOn())
        return;
    const bool on = toggle->isOn();
    LocalSaveManager::saveBookIntValue(m_book->id, "autoUnlock", on ? 1 : 0);
    m_book->autoUnlock = on;
    updateAllChapterAutoUnlockView();
    if (on)
        AppflyerManager::OpenAutoUnlock(m_book->id);
    else
        AppflyerManager::CloseAutoUnlock(m_book->id);
}

void UIRead::updateAllChapterAutoUnlockView() {
    if (!m_book)
        return;
    for (const Ref<ChapterKit>& kit : m_rows)
        if (const ChapterKit* row = kit.get())
            if (Toggle* toggle = row->check_auto_unlock.get())
                toggle->setIsOn(m_book->autoUnlock);
}

// The rows below the unlocked chapter move down by the growth of its row; the
// session puts the line that was at the top back there.
void UIRead::OnUnlockChapter(const std::shared_ptr<Chapter>& chapter) {
    if (!chapter->hasText() || m_rows.empty())
        return;
    describeRow(*chapter);
    showText(*chapter);
    m_footer.accessChanged();
    refreshLayout();
}
