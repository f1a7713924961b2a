#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "screens/ListenPlayer.h"

#include <memory>
#include <vector>

class Image;
class Node;
class Text;
class UIRead;
struct ReaderTheme;
struct PointerEvent;

// The reader's listen player. The bar's `btn_listen` starts the voice at the
// top line of the visible text and opens a panel over the bar with play and
// pause, speed (0.5x to 3x of the voice's rate), a sleep timer (the end of the
// chapter, 15, 30 or 60 minutes) and the voice. The sentence being spoken is
// shown on a band of the theme's highlight colour behind the text, and the
// text scrolls smoothly to keep it in view, through the reading session, so
// the tracked chapter, the saved place and auto-unlock follow the voice as
// they follow scrolling. A drag, the wheel or a key stops the following (not
// the voice); `btn_listen_follow` brings the view back to the voice. Another
// window opened over the reader pauses the voice; the application going to
// the background does not.
class ReaderListen : public Component {
public:
    Ref<Node> btn_listen;
    Ref<Image> listen_icon;
    Ref<Node> listen_panel;
    Ref<Node> btn_listen_play;
    Ref<Text> listen_play_text;
    Ref<Node> btn_listen_speed;
    Ref<Text> listen_speed_text;
    Ref<Node> btn_listen_sleep;
    Ref<Text> listen_sleep_text;
    Ref<Node> btn_listen_voice;
    Ref<Text> listen_voice_text;
    // A strip over the bar with the message and the way back to the voice.
    Ref<Image> listen_status;
    Ref<Node> btn_listen_follow;
    Ref<Text> listen_message;

    // Wires the buttons; the reader calls it on its first frame, with its session made.
    void attach(UIRead& reader);

    // Null until the voice has first been asked for, or without a speech engine.
    ListenPlayer* player() const { return m_player.get(); }
    bool following() const { return m_following; }
    const ReadingSession* session() const { return m_session.get(); }
    bool panelShown() const;
    void showPanel(bool show);
    // The listen key: play or pause, opening the player when it is not yet.
    void toggle();
    void pause();
    // The reader moved the text by hand: the view no longer follows the voice.
    void userMoved();
    void applyTheme(const ReaderTheme& theme);
    // Lays the band behind the sentence being spoken out again, as after a relayout of the rows.
    void showHighlight();

protected:
    void Update() override;
    // Frames are needed only while the voice plays or the text glides to it.
    bool needsNextFrame() const override;
    void OnDestroy() override;

private:
    void onClick(PointerEvent& event);
    bool ensurePlayer();
    void onSentence(const ListenPlayer::Spoken& sentence);
    void onWord(const ListenPlayer::Spoken& word);
    void hideHighlight();
    void followTo(int32_t chapterId, int32_t character, bool now);
    void refreshPanel();
    void showStatus(bool follow, const std::string& message);

    Ref<UIRead> m_reader;
    // Kept while the player speaks about it.
    std::shared_ptr<ReadingSession> m_session;
    std::unique_ptr<ListenPlayer> m_player;
    bool m_following = true;
    // A smooth move of the text, through the session.
    bool m_gliding = false;
    float m_glideFrom = 0;
    float m_glideTo = 0;
    float m_glideTime = 0;
    // The band behind the sentence: one image per line, under the row of its chapter.
    Ref<Node> m_highlight;
    std::vector<Ref<Image>> m_bands;
    uint32_t m_highlightColor = 0;
};
