/*
 * Connects the reader's listen controls to a ListenPlayer, keeps the spoken line in view and draws
 * the highlight behind the spoken sentence. attach() stores the reader; the first press that needs
 * a player makes one through ensurePlayer(), which also hooks up its events. Sentence and word
 * events lead to followTo(), which only sets the goal of a glide, and Update() then moves the
 * session's text there frame by frame. m_following decides whether the voice may move the text: a
 * move by the user clears it, and the follow button or a fresh start sets it. State changes end in
 * refreshPanel(), which rewrites the labels and the status.
 */
#include "screens/ReaderListen.h"

#include "core/ChapterKit.h"
#include "core/GameData.h"
#include "economy/CToolsUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNode.h"
#include "screens/ReaderTheme.h"
#include "screens/UIRead.h"
#include "ui/framework/UIManager.h"
#include "ui/framework/WindowParts.h"
#include "ui/widgets/Touch.h"

#include <algorithm>
#include <cstdio>

VELNOR_COMPONENT(ReaderListen, field("btn_listen", &ReaderListen::btn_listen),
                 field("listen_icon", &ReaderListen::listen_icon),
                 field("listen_panel", &ReaderListen::listen_panel),
                 field("btn_listen_play", &ReaderListen::btn_listen_play),
                 field("listen_play_text", &ReaderListen::listen_play_text),
                 field("btn_listen_speed", &ReaderListen::btn_listen_speed),
                 field("listen_speed_text", &ReaderListen::listen_speed_text),
                 field("btn_listen_sleep", &ReaderListen::btn_listen_sleep),
                 field("listen_sleep_text", &ReaderListen::listen_sleep_text),
                 field("btn_listen_voice", &ReaderListen::btn_listen_voice),
                 field("listen_voice_text", &ReaderListen::listen_voice_text),
                 field("listen_status", &ReaderListen::listen_status),
                 field("btn_listen_follow", &ReaderListen::btn_listen_follow),
                 field("listen_message", &ReaderListen::listen_message));

using WindowParts::setShown;

namespace {

constexpr float glideSeconds = 0.45f;
// The spoken line is kept between these shares of the visible text's height;
// a move puts it at the first.
constexpr float followTop = 0.2f;
constexpr float followBottom = 0.7f;

// %g drops trailing zeros: 1.0 becomes "1x" and 1.25 becomes "1.25x".
std::string rateLabel(float rate) {
    char text[16];
    std::snprintf(text, sizeof text, "%gx", static_cast<double>(rate));
    return text;
}

std::string sleepLabel(const ListenPlayer& player) {
    switch (player.sleepTimer()) {
    case ListenPlayer::SleepTimer::Off:
        return "Sleep off";
    case ListenPlayer::SleepTimer::EndOfChapter:
        return "End of chapter";
    default:
        break;
    }
    // Adding 59 before the division rounds whole seconds up to minutes: 61 seconds give 120 / 60 =
    // 2, while 60 give 119 / 60, cut to 1. A fresh 15-minute timer thus reads 15 and not 16.
    const int minutes = static_cast<int>((player.sleepSecondsLeft() + 59.0) / 60.0);
    return "Sleep " + std::to_string(minutes) + " min";
}

// Update() calls this on every frame while a sleep timer is set, so an unchanged value must not
// set the text again.
void setLabel(const Ref<Text>& text, const std::string& value) {
    if (Text* label = text.get(); label && label->text() != value)
        label->setText(value);
}

} // namespace

void ReaderListen::attach(UIRead& reader) {
    m_reader = Ref<UIRead>(&reader);
    for (const Ref<Node>& button : {btn_listen, btn_listen_play, btn_listen_speed, btn_listen_sleep,
                                    btn_listen_voice, btn_listen_follow})
        if (button)
            Tool::GetTouch(button.get(), true)->end = [self = Ref<ReaderListen>(this)](PointerEvent& event) {
                if (ReaderListen* listen = self.get())
                    listen->onClick(event);
            };
    if (reader.scroll_view)
        reader.scroll_view->onUserMove.add([self = Ref<ReaderListen>(this)] {
            // The scroll view's hook reaches this component through a Ref, so a move after its end
            // is ignored.
            if (ReaderListen* listen = self.get())
                listen->userMoved();
        });
    setShown(listen_panel, false);
    showStatus(false, "");
}

// The status area is active while it has something to offer: the follow button, a message or both.
void ReaderListen::showStatus(bool follow, const std::string& message) {
    setShown(btn_listen_follow, follow);
    setLabel(listen_message, message);
    if (Image* status = listen_status.get())
        status->node()->setActive(follow || !message.empty());
}

bool ReaderListen::panelShown() const {
    return listen_panel && listen_panel->activeSelf();
}

void ReaderListen::showPanel(bool show) {
    UIRead* reader = m_reader.get();
    if (!reader || show == panelShown())
        return;
    if (show) {
        setShown(reader->font_size_panel, false);
        setShown(reader->theme_color_panel, false);
        refreshPanel();
    }
    setShown(listen_panel, show);
    // When this panel closes, the font or theme panel may still be open, so the reader is told
    // false only if neither is.
    reader->OnSecondPanelShow(show || (reader->font_size_panel && reader->font_size_panel->activeSelf()) ||
                              (reader->theme_color_panel && reader->theme_color_panel->activeSelf()));
}

void ReaderListen::toggle() {
    if (!ensurePlayer())
        return;
    // Set before the player starts, so that its first sentence is already followed. Going on from
    // a pause leaves the flag alone: a user who scrolled away is not pulled back.
    if (m_player->state() == ListenPlayer::State::Stopped)
        m_following = true;
    m_player->toggle();
}

// Does not call ensurePlayer(), so auto-scroll can ask for silence without a player being made.
void ReaderListen::pause() {
    if (m_player)
        m_player->pause();
}

void ReaderListen::userMoved() {
    if (!m_player || m_player->state() == ListenPlayer::State::Stopped || !m_following)
        return;
    // Both flags go: with m_gliding left set, Update() would go on moving the text against the
    // user's hand. refreshPanel() then offers the follow button.
    m_following = false;
    m_gliding = false;
    refreshPanel();
}

void ReaderListen::applyTheme(const ReaderTheme& theme) {
    // Kept as well as applied, because showHighlight() colours the bands again, including those it
    // makes later.
    m_highlightColor = theme.listenHighlight;
    for (const Ref<Image>& band : m_bands)
        if (band)
            band->setColor(CToolsUtil::parseColorWithoutAlpha(m_highlightColor));
    if (Image* icon = listen_icon.get(); icon && GameData::atlas1)
        icon->setSprite(GameData::atlas1->getSprite(theme.listenSprite));
    for (const Ref<Text>& label : {listen_play_text, listen_speed_text, listen_sleep_text, listen_voice_text})
        if (label)
            label->setColor(CToolsUtil::parseColorWithoutAlpha(theme.currentSizeLabel));
    if (listen_message)
        listen_message->setColor(CToolsUtil::parseColorWithoutAlpha(theme.text));
    for (Image* background :
         {listen_status.get(), listen_panel ? listen_panel->getComponent<Image>() : nullptr})
        if (background)
            background->setColor(CToolsUtil::parseColorWithoutAlpha(theme.bottomBackground));
}

void ReaderListen::onClick(PointerEvent& event) {
    Node* pressed = event.pointerPress.get();
    Debug::Log("点击了按钮" + (pressed ? pressed->name() : std::string()));
    if (!pressed || !ensurePlayer())
        return;
    if (pressed == btn_listen.get()) {
        // From a stop this button starts the voice and opens the panel; while playing or paused it
        // only opens or closes the panel, and the play button does the pausing.
        if (m_player->state() == ListenPlayer::State::Stopped) {
            m_following = true;
            m_player->play();
            showPanel(true);
        } else {
            showPanel(!panelShown());
        }
    } else if (pressed == btn_listen_play.get()) {
        toggle();
    } else if (pressed == btn_listen_speed.get()) {
        m_player->nextRate();
    } else if (pressed == btn_listen_sleep.get()) {
        m_player->nextSleepTimer();
    } else if (pressed == btn_listen_voice.get()) {
        m_player->nextVoice();
    } else if (pressed == btn_listen_follow.get()) {
        m_following = true;
        // The text moves at once to the last known word, even if that line is in view. With no
        // word yet, the next sentence or word event does the following.
        if (const auto& word = m_player->word())
            followTo(word->chapterId, word->start, true);
        refreshPanel();
    }
}

// A failure puts its reason in the status, so callers simply return. m_session is held as a shared
// pointer because the player keeps a reference to the session.
bool ReaderListen::ensurePlayer() {
    if (m_player)
        return true;
    UIRead* reader = m_reader.get();
    SpeechEngine* speech = SpeechEngine::instance();
    m_session = reader ? reader->session().lock() : nullptr;
    if (!speech || !m_session) {
        showStatus(false, "Reading aloud is not available here");
        return false;
    }
    if (!speech->audible())
        Debug::Log("Listening without sound output: the voice is spent silently");
    m_player = std::make_unique<ListenPlayer>(*speech, *m_session);
    // These handlers live in the player, which this component owns and releases in OnDestroy(), so
    // they take plain this where the button callbacks hold a Ref.
    m_player->onSentence.add([this](const ListenPlayer::Spoken& sentence) { onSentence(sentence); });
    m_player->onWord.add([this](const ListenPlayer::Spoken& word) { onWord(word); });
    m_player->onStateChange.add([this] {
        if (m_player->state() == ListenPlayer::State::Stopped)
            hideHighlight();
        refreshPanel();
    });
    return true;
}

void ReaderListen::onSentence(const ListenPlayer::Spoken& sentence) {
    // The highlight is drawn even when the text no longer follows the voice.
    showHighlight();
    if (m_following)
        followTo(sentence.chapterId, sentence.start, false);
}

// A sentence can run past the lower limit of the view, so its words are followed too and not just
// its start.
void ReaderListen::onWord(const ListenPlayer::Spoken& word) {
    if (m_following)
        followTo(word.chapterId, word.start, false);
}

// Starts a glide to the line holding the character, unless the line is in view and now is false.
// Nothing moves when the session cannot give the line's place.
void ReaderListen::followTo(int32_t chapterId, int32_t character, bool now) {
    if (!m_session)
        return;
    const std::optional<float> line = m_session->topOf(ReadingPlace{chapterId, character});
    if (!line)
        return;
    const VisibleText& visible = m_session->visibleText();
    // With the visible top at 5000 and a height of 1000, lines from 5000 to 5700 stay. A line at
    // 5750 gives the target 5550, which puts it 200 below the top.
    const bool inView = *line >= visible.top && *line <= visible.top + visible.height * followBottom;
    if (inView && !now)
        return;
    const float target = std::max(0.0f, *line - visible.height * followTop);
    // Words keep arriving during a glide. Those with the same goal must not restart it, or its
    // time would go back to 0 with each one.
    if (m_gliding && std::abs(target - m_glideTo) < 1.0f)
        return;
    m_gliding = true;
    // A new goal in mid-glide starts from where the text is now, so there is no jump.
    m_glideFrom = visible.top;
    m_glideTo = target;
    m_glideTime = 0;
}

void ReaderListen::Update() {
    if (!m_player)
        return;
    // Comes before the state is read, since a sleep timer that runs out in here can change it.
    m_player->update(Time::unscaledDeltaTime());
    if (m_player->state() == ListenPlayer::State::Playing) {
        // A window over the reader (the chapter list, a dialog, the shop) pauses the voice.
        const std::vector<Ref<UIWindow>> windows = UIManager::TopmostFirst();
        if (!windows.empty() && windows.front().get() != m_reader.get())
            m_player->pause();
    }
    if (m_gliding && m_session) {
        // m_glideTime is a share of glideSeconds, not seconds: a frame of 0.09 s adds 0.2. The
        // easing makes that 1 - 0.8 * 0.8 = 0.36 of the way, so the move starts fast and slows
        // down.
        m_glideTime += static_cast<float>(Time::unscaledDeltaTime()) / glideSeconds;
        const float t = std::min(m_glideTime, 1.0f);
        const float eased = 1 - (1 - t) * (1 - t);
        m_session->moveTo(m_glideFrom + (m_glideTo - m_glideFrom) * eased);
        // Cleared after moveTo(), so the frame that reaches t = 1 still puts the text on its goal.
        m_gliding = t < 1.0f;
    }
    if (m_player->sleepTimer() != ListenPlayer::SleepTimer::Off)
        setLabel(listen_sleep_text, sleepLabel(*m_player));
}

// A glide can outlast the playing state, so it asks for frames by itself; a paused player without
// a glide asks for none.
bool ReaderListen::needsNextFrame() const {
    return m_gliding || (m_player && m_player->state() == ListenPlayer::State::Playing);
}

void ReaderListen::OnDestroy() {
    // The player refers to the session and is released first.
    m_player.reset();
    m_session.reset();
}

void ReaderListen::refreshPanel() {
    if (!m_player)
        return;
    const ListenPlayer::State state = m_player->state();
    setLabel(listen_play_text, state == ListenPlayer::State::Playing ? "Pause" : "Play");
    setLabel(listen_speed_text, rateLabel(m_player->rate()));
    setLabel(listen_sleep_text, sleepLabel(*m_player));
    setLabel(listen_voice_text, m_player->voiceName());
    // The follow button is offered while the voice is playing or paused and the text has been
    // moved away from it. An empty player message also clears an earlier one.
    showStatus(state != ListenPlayer::State::Stopped && !m_following, m_player->message());
}

void ReaderListen::hideHighlight() {
    if (Node* highlight = m_highlight.get())
        highlight->setActive(false);
}

void ReaderListen::showHighlight() {
    const std::optional<ListenPlayer::Spoken>& sentence = m_player ? m_player->sentence() : std::nullopt;
    const std::shared_ptr<Chapter> chapter =
        sentence && m_session ? m_session->chapter(sentence->chapterId) : nullptr;
    UIRead* reader = m_reader.get();
    ChapterKit* row = chapter && reader ? reader->rowOf(*chapter) : nullptr;
    Text* content = row ? row->content.get() : nullptr;
    // Without a row for the chapter there is nothing to draw on, so an old highlight must not stay
    // visible.
    if (!content || sentence->length <= 0) {
        hideHighlight();
        return;
    }
    Node* rowNode = row->node();
    if (!m_highlight) {
        Node* made = UiNode::create("listen_highlight", rowNode);
        // Keeps the row's layout from giving the highlight a place and size among its other
        // children.
        made->addComponent<LayoutElement>()->setIgnoreLayout(true);
        m_highlight = Ref<Node>(made);
    }
    Node* highlight = m_highlight.get();
    // Behind the text: just before the content in its row.
    if (highlight->parent() != rowNode)
        highlight->setParent(rowNode);
    // With the content at 1 and the highlight at 2, the highlight goes to 1 and the content moves
    // up to 2, so the text is drawn over it. A highlight already before the content stays.
    if (const int at = content->node()->siblingIndex(); highlight->siblingIndex() > at)
        highlight->setSiblingIndex(at);
    highlight->setActive(true);

    RectTransform* rowRect = RectTransform::of(rowNode);
    RectTransform* box = RectTransform::of(highlight);
    const Rect text = RectTransform::of(content->node())->worldRect();
    // The text's top left corner is brought into the row's space, then measured from the row's own
    // top left corner. The box has no size, so the bands inside it use the text's coordinates
    // directly.
    const Vec2 corner = rowRect->worldToLocal({text.x, text.yMax()});
    box->setAnchors({0, 1}, {0, 1});
    box->setPivot({0, 1});
    box->setSizeDelta({0, 0});
    box->setAnchoredPosition({corner.x - rowRect->rect().xMin(), corner.y - rowRect->rect().yMax()});

    const TextLayout& layout = content->layout();
    const std::vector<TextVertex> vertices = layout.vertices();
    const auto penX = [&](int32_t index, float fallback) {
        // Relies on the layout keeping four vertices for each text unit: unit 10 starts at vertex
        // 40. An index past the end takes the fallback.
        const size_t at = static_cast<size_t>(index) * 4;
        return at < vertices.size() ? vertices[at].x : fallback;
    };
    const int32_t start = sentence->start;
    const int32_t end = sentence->start + sentence->length;
    size_t used = 0;
    for (const TextLine& line : layout.lines()) {
        // The part of the sentence on this line: for a sentence from 30 to 80, a line from 0 to 50
        // gives 30 to 50, and the next, from 50 to 100, gives 50 to 80.
        const int32_t from = std::max(line.start, start);
        const int32_t to = std::min(line.end, end);
        if (from >= to)
            continue;
        const float lineEnd = line.x + line.width;
        const float left = from > line.start ? penX(from, lineEnd) : line.x;
        // When the sentence reaches the line's end, the unit at that index belongs to the next
        // line, so the line's own end is used instead of a vertex.
        const float right = to < line.end ? penX(to, lineEnd) : lineEnd;
        if (right <= left)
            continue;
        // Bands are kept and used again; a new one is made only when a sentence covers more lines
        // than the bands made so far.
        if (used == m_bands.size()) {
            Node* band = UiNode::create("listen_band", highlight);
            Image* image = band->addComponent<Image>();
            image->setRaycastTarget(false);
            m_bands.push_back(Ref<Image>(image));
        }
        Image* image = m_bands[used++].get();
        image->setColor(CToolsUtil::parseColorWithoutAlpha(m_highlightColor));
        image->node()->setActive(true);
        RectTransform* band = RectTransform::of(image->node());
        band->setAnchors({0, 1}, {0, 1});
        band->setPivot({0, 1});
        // Six units are added on either side: a part from 100 to 300 gives a band at 94 that is
        // 212 wide and ends at 306.
        band->setAnchoredPosition({left - 6, line.top});
        band->setSizeDelta({right - left + 12, layout.lineHeight()});
    }
    // Bands left over from a longer sentence are hidden, or they would still mark its lines.
    for (size_t i = used; i < m_bands.size(); ++i)
        if (m_bands[i])
            m_bands[i]->node()->setActive(false);
}
