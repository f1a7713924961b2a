#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "screens/AutoScroll.h"

#include <memory>

class Image;
class Node;
class Text;
class UIRead;
struct ReaderTheme;
struct PointerEvent;

// The reader's auto-scroll. The bar's `btn_autoscroll` starts a glide at the
// last pace (the bars slide away) or ends one. A tap on the text pauses the
// glide and brings the bars back, with a panel over them of the pace (slower,
// the pace, faster) and a button that goes on; another tap goes on. The glide
// itself is AutoScroll's: it pauses for the reader's own moves, a window or
// panel over the text, a locked chapter and the end of the book. Listening to
// the voice ends it: the voice moves the text then.
class ReaderAutoScroll : public Component {
public:
    Ref<Node> btn_autoscroll;
    Ref<Image> autoscroll_icon;
    Ref<Node> autoscroll_panel;
    Ref<Node> btn_pace_slower;
    Ref<Node> btn_pace_faster;
    Ref<Text> pace_text;
    Ref<Node> btn_autoscroll_play;
    Ref<Text> autoscroll_play_text;

    // Wires the buttons; the reader calls it on its first frame, with its session made.
    void attach(UIRead& reader);

    // Null until the reader's session is there.
    AutoScroll* glide() const { return m_glide.get(); }
    bool on() const { return m_glide && m_glide->on(); }
    bool panelShown() const;
    void showPanel(bool show);
    // The bar's button, and its key: starts or ends the glide.
    void toggle();
    // A tap on the text while the glide is on: pauses or goes on.
    void tapText();
    void faster();
    void slower();
    void applyTheme(const ReaderTheme& theme);

protected:
    void Update() override;
    bool needsNextFrame() const override { return m_glide && m_glide->needsFrame(); }
    void OnDestroy() override;

private:
    bool ensureGlide();
    void onClick(PointerEvent& event);
    void refreshPanel();
    bool covered() const;
    void showBars(bool shown);

    Ref<UIRead> m_reader;
    // Kept while the glide moves through it.
    std::shared_ptr<ReadingSession> m_session;
    std::unique_ptr<AutoScroll> m_glide;
};
