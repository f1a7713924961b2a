#include "economy/ThemeManager.h"
#include "engine/ui/KeyInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "screens/ReaderAutoScroll.h"
#include "screens/ReaderListen.h"
#include "screens/UIRead.h"

#include <algorithm>

namespace {

// The rows' line height as a share of the font size.
constexpr float kLineHeight = 1.5f;

} // namespace

bool UIRead::OnKey(const KeyPress& press) {
    if (press.isBack())
        return OnBack();
    ReaderListen* listen = node()->getComponent<ReaderListen>();
    if (press.key == Key::Listen) {
        if (listen)
            listen->toggle();
        return listen != nullptr;
    }
    if (ReaderAutoScroll* autoScroll = node()->getComponent<ReaderAutoScroll>();
        autoScroll &&
        (press.key == Key::AutoScroll || press.key == Key::Faster || press.key == Key::Slower)) {
        if (press.key == Key::AutoScroll)
            autoScroll->toggle();
        else if (press.key == Key::Faster)
            autoScroll->faster();
        else
            autoScroll->slower();
        return true;
    }
    ScrollRect* view = scroll_view.get();
    RectTransform* content = view ? view->contentRef().get() : nullptr;
    RectTransform* viewport = view ? view->viewportRef().get() : nullptr;
    if (!content || !viewport)
        return false;
    const float viewHeight = viewport->rect().height;
    // The end of a book laid out only near the view is an estimate until the
    // last rows are laid out.
    if (press.key == Key::End)
        layOut(content->rect().height - viewHeight, content->rect().height);
    const float line = float(ThemeManager::getChapterFontSize()) * kLineHeight;
    // A screen less a line, so the last line read stays in sight.
    const float page = std::max(line, viewHeight - line);
    const float end = std::max(0.0f, content->rect().height - viewHeight);
    float y = content->anchoredPosition().y;
    switch (press.key) {
    case Key::PageDown:
    case Key::Down:
        y += page;
        break;
    case Key::Space:
        y += press.shift ? -page : page;
        break;
    case Key::PageUp:
    case Key::Up:
        y -= page;
        break;
    case Key::Home:
        y = 0;
        break;
    case Key::End:
        y = end;
        break;
    default:
        return false;
    }
    if (listen)
        listen->userMoved();
    // As any move, under the auto-unlock rule; a glide still under way ends.
    if (m_session)
        m_session->moveTo(std::clamp(y, 0.0f, end));
    return true;
}

bool UIRead::OnBack() {
    // Escape first pauses the voice, then closes as it would.
    if (ReaderListen* listen = node()->getComponent<ReaderListen>();
        listen && listen->player() && listen->player()->state() == ListenPlayer::State::Playing) {
        listen->pause();
        return true;
    }
    // Then it ends the auto-scroll.
    if (ReaderAutoScroll* autoScroll = node()->getComponent<ReaderAutoScroll>();
        autoScroll && autoScroll->on()) {
        autoScroll->toggle();
        return true;
    }
    const bool panelShown = (font_size_panel && font_size_panel->activeSelf()) ||
                            (theme_color_panel && theme_color_panel->activeSelf());
    if (panelShown) {
        hideSecondPanels();
        OnSecondPanelShow(false);
        return true;
    }
    closeReader();
    return true;
}
