/*
 * Turns button presses, taps on the text and frame updates into calls on one AutoScroll, and shows
 * its state in a small panel. attach() has to run first: it stores the reader, without which no
 * glide is made and the panel stays as it is. ensureGlide() builds the glide on first need and
 * ties it to the session it was built on. While the glide is on, Update() drops it if the reader's
 * session has changed, ends it if the voice is playing, and otherwise passes it the frame time and
 * whether the text is covered. Changes come back through the glide's onChange to refreshPanel().
 */
#include "screens/ReaderAutoScroll.h"

#include "core/GameData.h"
#include "economy/CToolsUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "screens/ReaderListen.h"
#include "screens/ReaderTheme.h"
#include "screens/UIRead.h"
#include "ui/framework/UIManager.h"
#include "ui/framework/WindowParts.h"
#include "ui/widgets/Touch.h"

VELNOR_COMPONENT(ReaderAutoScroll, field("btn_autoscroll", &ReaderAutoScroll::btn_autoscroll),
                 field("autoscroll_icon", &ReaderAutoScroll::autoscroll_icon),
                 field("autoscroll_panel", &ReaderAutoScroll::autoscroll_panel),
                 field("btn_pace_slower", &ReaderAutoScroll::btn_pace_slower),
                 field("btn_pace_faster", &ReaderAutoScroll::btn_pace_faster),
                 field("pace_text", &ReaderAutoScroll::pace_text),
                 field("btn_autoscroll_play", &ReaderAutoScroll::btn_autoscroll_play),
                 field("autoscroll_play_text", &ReaderAutoScroll::autoscroll_play_text));

using WindowParts::setShown;
using WindowParts::setText;

namespace {

bool shown(const Ref<Node>& node) {
    return node && node->activeSelf();
}

} // namespace

// The callbacks hold a Ref and ask it again when they run, so one that fires after the component
// is gone does nothing.
void ReaderAutoScroll::attach(UIRead& reader) {
    m_reader = Ref<UIRead>(&reader);
    for (const Ref<Node>& button : {btn_autoscroll, btn_pace_slower, btn_pace_faster, btn_autoscroll_play})
        if (button)
            Tool::GetTouch(button.get(), true)->end = [self =
                                                           Ref<ReaderAutoScroll>(this)](PointerEvent& event) {
                if (ReaderAutoScroll* autoScroll = self.get())
                    autoScroll->onClick(event);
            };
    if (reader.scroll_view)
        reader.scroll_view->onUserMove.add([self = Ref<ReaderAutoScroll>(this)] {
            // The glide is looked up at call time, since it may not be made yet or may have been
            // replaced by ensureGlide().
            if (ReaderAutoScroll* autoScroll = self.get(); autoScroll && autoScroll->m_glide)
                autoScroll->m_glide->userMoved();
        });
    setShown(autoscroll_panel, false);
}

// Callers may use m_glide only after this returns true. False means the reader or its session is
// missing, and then no glide is left either.
bool ReaderAutoScroll::ensureGlide() {
    UIRead* reader = m_reader.get();
    std::shared_ptr<ReadingSession> session = reader ? reader->session().lock() : nullptr;
    if (m_glide && session == m_session)
        return true;
    // A reader shown again with another book has a session of its own.
    m_glide.reset();
    // The old glide had to go first: it was built on a reference to the old session, which this
    // assignment may release.
    m_session = std::move(session);
    if (!m_session)
        return false;
    m_glide = std::make_unique<AutoScroll>(*m_session);
    m_glide->onChange.add([self = Ref<ReaderAutoScroll>(this)] {
        if (ReaderAutoScroll* autoScroll = self.get())
            autoScroll->refreshPanel();
    });
    return true;
}

bool ReaderAutoScroll::panelShown() const {
    return shown(autoscroll_panel);
}

void ReaderAutoScroll::showPanel(bool show) {
    UIRead* reader = m_reader.get();
    // Asking for the state the panel already has ends here, so the reader is not told of a change
    // that did not happen.
    if (!reader || show == panelShown())
        return;
    if (show) {
        setShown(reader->font_size_panel, false);
        setShown(reader->theme_color_panel, false);
        // Closing the listen panel can itself report false to OnSecondPanelShow(). The call at the
        // end of this method comes later, so the reader is left with true.
        if (ReaderListen* listen = reader->node()->getComponent<ReaderListen>())
            listen->showPanel(false);
        refreshPanel();
    }
    setShown(autoscroll_panel, show);
    reader->OnSecondPanelShow(show);
}

void ReaderAutoScroll::showBars(bool show) {
    if (UIRead* reader = m_reader.get(); reader && reader->barShown() != show)
        reader->SliderAction(UIRead::slideSeconds, reader->bottom_bar.get(), show);
}

void ReaderAutoScroll::toggle() {
    if (!ensureGlide())
        return;
    if (m_glide->on()) {
        m_glide->stop();
        showPanel(false);
        return;
    }
    // The voice is paused before the glide starts; left playing, it would make the next Update()
    // stop the new glide.
    if (UIRead* reader = m_reader.get())
        if (ReaderListen* listen = reader->node()->getComponent<ReaderListen>())
            listen->pause();
    showPanel(false);
    m_glide->start();
    showBars(false);
}

void ReaderAutoScroll::tapText() {
    UIRead* reader = m_reader.get();
    if (!on() || !reader)
        return;
    m_glide->tap();
    // The state is read after tap(), so bars and panel follow what the glide did with the tap and
    // not what was expected of it.
    if (m_glide->state() == AutoScroll::State::Gliding) {
        showPanel(false);
        showBars(false);
    } else if (reader->barShown()) {
        showPanel(true);
    } else {
        // The panel rests on the bar at its full height, so it comes once the bar is in.
        reader->SliderAction(UIRead::slideSeconds, reader->bottom_bar.get(), true,
                             [self = Ref<ReaderAutoScroll>(this)] {
                                 if (ReaderAutoScroll* autoScroll = self.get())
                                     autoScroll->showPanel(true);
                             });
    }
}

void ReaderAutoScroll::faster() {
    if (ensureGlide())
        m_glide->faster();
}

void ReaderAutoScroll::slower() {
    if (ensureGlide())
        m_glide->slower();
}

void ReaderAutoScroll::onClick(PointerEvent& event) {
    Node* pressed = event.pointerPress.get();
    Debug::Log("点击了按钮" + (pressed ? pressed->name() : std::string()));
    // With ensureGlide() passed here, the branches below use m_glide without a check of their own.
    if (!pressed || !ensureGlide())
        return;
    if (pressed == btn_autoscroll.get()) {
        toggle();
    } else if (pressed == btn_pace_slower.get()) {
        m_glide->slower();
    } else if (pressed == btn_pace_faster.get()) {
        m_glide->faster();
    } else if (pressed == btn_autoscroll_play.get()) {
        // The bars stay where the reader is working; a tap on the text hides them.
        m_glide->tap();
    }
}

// A missing reader counts as covered, an empty window list does not. The auto-scroll panel itself
// is not asked about, so opening it does not cover the text.
bool ReaderAutoScroll::covered() const {
    const UIRead* reader = m_reader.get();
    if (!reader)
        return true;
    if (shown(reader->font_size_panel) || shown(reader->theme_color_panel))
        return true;
    const std::vector<Ref<UIWindow>> windows = UIManager::TopmostFirst();
    return !windows.empty() && windows.front().get() != reader;
}

void ReaderAutoScroll::Update() {
    if (!m_glide || !m_glide->on())
        return;
    // m_session keeps the old session alive for the glide, so a change is seen by comparing the
    // two pointers. A later press builds a new glide through ensureGlide().
    if (const UIRead* reader = m_reader.get(); !reader || reader->session().lock() != m_session) {
        m_glide.reset();
        m_session.reset();
        showPanel(false);
        return;
    }
    // The voice moves the text while it reads: the glide gives way.
    if (const UIRead* reader = m_reader.get())
        if (const ReaderListen* listen = reader->node()->getComponent<ReaderListen>();
            listen && listen->player() && listen->player()->state() == ListenPlayer::State::Playing) {
            // This is a stop and not a pause, so the glide is started anew by toggle() once the
            // voice is silent.
            m_glide->stop();
            showPanel(false);
            return;
        }
    m_glide->update(Time::deltaTime(), covered());
}

void ReaderAutoScroll::OnDestroy() {
    // The glide refers to the session, so it is released first.
    m_glide.reset();
    m_session.reset();
}

void ReaderAutoScroll::refreshPanel() {
    if (!m_glide)
        return;
    setText(pace_text, m_glide->paceText());
    const bool paused = m_glide->state() == AutoScroll::State::Paused;
    std::string play = "Pause";
    if (paused) {
        // While paused, the button's label gives the reason; causes other than a locked chapter or
        // the book's end read "Go on".
        switch (m_glide->pause()) {
        case AutoScroll::Pause::LockedChapter:
            play = "Locked";
            break;
        case AutoScroll::Pause::EndOfBook:
            play = "The end";
            break;
        default:
            play = "Go on";
            break;
        }
    }
    setText(autoscroll_play_text, play);
}

void ReaderAutoScroll::applyTheme(const ReaderTheme& theme) {
    // Without atlas1 the icon keeps the sprite it has.
    if (Image* icon = autoscroll_icon.get(); icon && GameData::atlas1)
        icon->setSprite(GameData::atlas1->getSprite(theme.autoScrollSprite));
    for (const Ref<Text>& label : {pace_text, autoscroll_play_text})
        if (label)
            label->setColor(CToolsUtil::parseColorWithoutAlpha(theme.currentSizeLabel));
    // These two buttons have no label field here, so their Text is looked up from the node.
    for (const Ref<Node>& button : {btn_pace_slower, btn_pace_faster})
        if (Node* node = button.get())
            if (Text* label = node->getComponentInChildren<Text>())
                label->setColor(CToolsUtil::parseColorWithoutAlpha(theme.currentSizeLabel));
    if (Image* background = autoscroll_panel ? autoscroll_panel->getComponent<Image>() : nullptr)
        background->setColor(CToolsUtil::parseColorWithoutAlpha(theme.bottomBackground));
}
