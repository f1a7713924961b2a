// The reader's rows: only the chapters near the visible text have one, laid
// out; the rest of the content is spacers as tall as the rows they stand for,
// measured when they were last laid out or estimated from their length
// (RowHeights). Laying rows out near the view measures them and can move the
// text above the top; the session then puts the top line back (keepPlace),
// so the text at the top never jumps.

#include "core/Book.h"
#include "core/Chapter.h"
#include "core/ChapterKit.h"
#include "economy/ThemeManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/Instantiate.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiNode.h"
#include "screens/ChapterPreview.h"
#include "screens/ReaderListen.h"
#include "screens/ReaderTheme.h"
#include "screens/UIRead.h"
#include "ui/widgets/Touch.h"

#include <algorithm>
#include <cmath>

namespace {

bool isLocked(const Chapter& chapter) {
    return chapter.needPay && !chapter.havePay;
}

// Rows are laid out this many visible heights beyond the visible text, and
// kept until they are four times as far.
constexpr float kLayOutAhead = 1.5f;
constexpr float kKeepFor = 4 * kLayOutAhead;
// Before the reader has a size.
constexpr float kUnsizedView = 2000;
// Measuring can lay more rows out when estimates were short; it settles in a
// pass or two.
constexpr int kMeasurePasses = 4;

float preferredHeightOf(const Node* node) {
    const LayoutElement* element = node ? node->getComponent<LayoutElement>() : nullptr;
    return element ? element->preferredHeight() : 0;
}

} // namespace

void UIRead::buildRows() {
    Node* sample = chapter_sample.get();
    Node* content = scroll_content.get();
    if (!sample || !content || !sample->getComponent<ChapterKit>()) {
        Debug::LogError("UIRead: the template has no chapter_sample with a ChapterKit or no scroll_content");
        return;
    }
    const std::vector<std::shared_ptr<Chapter>>& chapters = m_book->chapters;
    m_rows.assign(chapters.size(), nullptr);
    m_splits.assign(chapters.size(), nullptr);
    m_laidOut.clear();
    const VerticalLayoutGroup* column = content->getComponent<VerticalLayoutGroup>();
    m_heights.reset(chapters.size(), column ? column->paddingTop() : 0,
                    preferredHeightOf(chapter_split_sample.get()), estimatedHeightPerCharacter());
    for (const std::shared_ptr<Chapter>& chapter : chapters)
        describeRow(*chapter);
    if (!chapters.empty() && chapters.back()->hasText())
        if (Node* end = chapter_end_sample.get()) {
            Node* copy = instantiate(end);
            copy->setParent(content);
            copy->setActive(true);
            m_endRow = copy;
        }
}

void UIRead::describeRow(const Chapter& chapter) {
    const size_t index = static_cast<size_t>(chapter.id) - 1;
    if (!chapter.hasText()) {
        m_heights.setRow(index, RowHeights::Kind::None, 0);
        return;
    }
    // The preview's own length would cost a pass over every locked text.
    const int32_t length = static_cast<int32_t>(chapter.textSize());
    if (isLocked(chapter))
        m_heights.setRow(index, RowHeights::Kind::Preview, std::min(length, ChapterPreview::length));
    else
        m_heights.setRow(index, RowHeights::Kind::Text, length);
}

// Lines of about half a font size per character, at the line height a book
// text is set in, across the text's width.
float UIRead::estimatedHeightPerCharacter() const {
    const RectTransform* content = RectTransform::of(scroll_content.get());
    const float width = content && content->rect().width > 0 ? content->rect().width : 1080;
    const float size = float(ThemeManager::getChapterFontSize());
    return 1.5f * size * 0.5f * size / width;
}

void UIRead::layOutRow(size_t index) {
    const std::shared_ptr<Chapter>& chapter = m_book->chapters[index];
    Node* row = instantiate(chapter_sample.get());
    // Named by its chapter: rows come and go, so their order says little.
    row->setName("chapter_" + std::to_string(chapter->id));
    auto* kit = row->getComponent<ChapterKit>();
    m_rows[index] = kit;
    if (Text* text = kit->content.get())
        text->setFontSize(ThemeManager::getChapterFontSize());
    if (Text* title = kit->title.get())
        title->setText("Chapter " + std::to_string(chapter->id));
    showText(*chapter);
    if (Node* unlock = kit->btn_unlock.get())
        Tool::GetTouch(unlock, true)->end = [self = Ref<UIRead>(this),
                                             weak = std::weak_ptr<Chapter>(chapter)](PointerEvent&) {
            if (UIRead* reader = self.get())
                if (const std::shared_ptr<Chapter> locked = weak.lock())
                    reader->requestUnlock(locked);
        };
    if (Toggle* toggle = kit->check_auto_unlock.get())
        toggle->setIsOn(m_book->autoUnlock);
    themeRow(*kit, ReaderTheme::of(ThemeManager::getCurrentThemeColor()));
    row->setParent(scroll_content.get());
    row->setActive(true);
    if (index + 1 < m_book->chapters.size())
        if (Node* split = chapter_split_sample.get()) {
            Node* copy = instantiate(split);
            copy->setParent(scroll_content.get());
            copy->setActive(true);
            m_splits[index] = copy;
        }
    m_laidOut.insert(std::upper_bound(m_laidOut.begin(), m_laidOut.end(), index), index);
}

// Hidden at once, so that they take no room; destroyed at the end of the frame.
void UIRead::releaseRow(size_t index) {
    for (Node* node : {m_rows[index] ? m_rows[index]->node() : nullptr, m_splits[index].get()})
        if (node) {
            node->setActive(false);
            Node::destroy(node);
        }
    m_rows[index] = nullptr;
    m_splits[index] = nullptr;
    m_laidOut.erase(std::lower_bound(m_laidOut.begin(), m_laidOut.end(), index));
}

// A book opened again in the open reader starts from an empty content.
void UIRead::clearRows() {
    m_rows.clear();
    m_splits.clear();
    m_laidOut.clear();
    m_spacers.clear();
    m_endRow = nullptr;
    Node* content = scroll_content.get();
    if (!content)
        return;
    for (size_t i = 0; i < content->childCount(); ++i) {
        content->child(i)->setActive(false);
        Node::destroy(content->child(i));
    }
}

ChapterKit* UIRead::rowOf(const Chapter& chapter) const {
    const size_t index = static_cast<size_t>(chapter.id) - 1;
    return chapter.id > 0 && index < m_rows.size() ? m_rows[index].get() : nullptr;
}

void UIRead::showText(const Chapter& chapter) {
    const ChapterKit* kit = rowOf(chapter);
    if (!kit || !chapter.hasText())
        return;
    const bool locked = isLocked(chapter);
    if (Text* text = kit->content.get())
        text->setText(locked ? ChapterPreview::of(*chapter.text()) : *chapter.text());
    if (Node* group = kit->unlock_group.get())
        group->setActive(locked);
}

bool UIRead::coverRows(float from, float to) {
    if (m_rows.empty())
        return false;
    const float view = visibleText().height > 0 ? visibleText().height : kUnsizedView;
    const auto [keepFirst, keepLast] = m_heights.rowsMeeting(from - kKeepFor * view, to + kKeepFor * view);
    bool changed = false;
    for (size_t i = m_laidOut.size(); i-- > 0;)
        if (const size_t index = m_laidOut[i]; index < keepFirst || index >= keepLast) {
            releaseRow(index);
            changed = true;
        }
    const auto [first, last] = m_heights.rowsMeeting(from - kLayOutAhead * view, to + kLayOutAhead * view);
    for (size_t index = first; index < last; ++index)
        if (!m_rows[index] && m_book->chapters[index]->hasText()) {
            layOutRow(index);
            changed = true;
        }
    return changed;
}

// The content's children in order: a spacer for each run of rows not laid
// out, each row laid out followed by its separator, and the end row.
void UIRead::arrangeRows() {
    Node* content = scroll_content.get();
    size_t spacers = 0;
    int sibling = 0;
    const auto spacer = [&](size_t first, size_t last) {
        const float height = m_heights.span(first, last);
        if (height <= 0)
            return;
        if (spacers == m_spacers.size()) {
            Node* made = UiNode::create("rows_not_laid_out", content);
            made->addComponent<LayoutElement>();
            m_spacers.push_back(made);
        }
        Node* node = m_spacers[spacers++].get();
        auto* element = node->getComponent<LayoutElement>();
        element->setMinHeight(height);
        element->setPreferredHeight(height);
        node->setActive(true);
        node->setSiblingIndex(sibling++);
    };
    size_t next = 0;
    for (const size_t index : m_laidOut) {
        spacer(next, index);
        m_rows[index]->node()->setSiblingIndex(sibling++);
        if (Node* split = m_splits[index].get())
            split->setSiblingIndex(sibling++);
        next = index + 1;
    }
    spacer(next, m_heights.size());
    for (size_t i = spacers; i < m_spacers.size(); ++i)
        if (Node* unused = m_spacers[i].get())
            unused->setActive(false);
    if (Node* end = m_endRow.get())
        end->setAsLastSibling();
}

void UIRead::measureRows() {
    Node* content = scroll_content.get();
    RectTransform* column = RectTransform::of(content);
    if (!column || !m_session)
        return;
    // New measures change the estimates, and so the spacers: a second pass
    // lays the column out with spacers that match them.
    for (int pass = 0; pass < 2; ++pass) {
        arrangeRows();
        LayoutRebuilder::forceRebuild(column, HiddenNodes::Include);
        bool changed = false;
        for (const size_t index : m_laidOut)
            if (const RectTransform* row = RectTransform::of(m_rows[index]->node()))
                changed = m_heights.measured(index, row->rect().height) || changed;
        if (!changed)
            break;
    }
    const std::vector<std::shared_ptr<Chapter>>& chapters = m_book->chapters;
    for (size_t i = 0; i < chapters.size(); ++i) {
        if (!chapters[i]->hasText())
            continue;
        const RectTransform* row = m_rows[i] ? RectTransform::of(m_rows[i]->node()) : nullptr;
        const float start = row ? std::fabs(row->anchoredPosition().y) : m_heights.start(i);
        const float height = row ? row->rect().height : m_heights.height(i);
        m_session->setExtent(*chapters[i], {static_cast<int32_t>(start), static_cast<int32_t>(height)});
    }
}

void UIRead::refreshLayout() {
    if (!scroll_content || !m_session)
        return;
    measureRows();
    // The scroll view announces the new content size in this frame; the
    // session must see the new positions by then, and put the line that was
    // at the top back there.
    m_session->keepPlace();
    layOutNearView();
    updateFooter();
    if (ReaderListen* listen = node()->getComponent<ReaderListen>())
        listen->showHighlight();
}

bool UIRead::layOutNearView() {
    bool changed = false;
    for (int pass = 0; pass < kMeasurePasses; ++pass) {
        const VisibleText shown = visibleText();
        if (!coverRows(shown.top, shown.bottom()))
            break;
        measureRows();
        m_session->keepPlace();
        changed = true;
    }
    return changed;
}

void UIRead::remeasureRows() {
    m_heights.forgetMeasures(estimatedHeightPerCharacter());
    refreshLayout();
}

float UIRead::layOut(float from, float to) {
    if (!m_session || m_rows.empty())
        return 0;
    // The text at `from`: as far into the same row.
    const size_t anchor = m_heights.rowsMeeting(from, from).first;
    const float before = m_heights.start(anchor);
    bool changed = false;
    // Until every row that meets [from, to] as measured is laid out.
    for (int pass = 0; pass < kMeasurePasses && coverRows(from, to); ++pass) {
        measureRows();
        changed = true;
    }
    if (!changed)
        return 0;
    if (ReaderListen* listen = node()->getComponent<ReaderListen>())
        listen->showHighlight();
    return m_heights.start(anchor) - before;
}

const Text* UIRead::rowText(const Chapter& chapter, float& textTop) const {
    const ChapterKit* kit = rowOf(chapter);
    const Text* text = kit ? kit->content.get() : nullptr;
    const RectTransform* row = kit ? RectTransform::of(kit->node()) : nullptr;
    if (!text || !row)
        return nullptr;
    const Rect textRect = RectTransform::of(text->node())->worldRect();
    textTop = row->rect().yMax() - row->worldToLocal({textRect.x, textRect.yMax()}).y;
    return text;
}

// A row not laid out answers its heading: the session lays rows out before it
// needs their lines (ReadingView::layOut).
int32_t UIRead::characterAt(const Chapter& chapter, float y) const {
    float textTop = 0;
    const Text* text = rowText(chapter, textTop);
    if (!text || y < textTop)
        return 0;
    const TextLayout& layout = text->layout();
    const std::vector<TextLine>& lines = layout.lines();
    const float below = y - textTop;
    // The first line whose bottom lies below y: the line at the top edge.
    const auto line = std::partition_point(lines.begin(), lines.end(), [&](const TextLine& candidate) {
        return -candidate.top + layout.lineHeight() <= below;
    });
    return line == lines.end() ? layout.characterCount() : line->start;
}

float UIRead::lineTopOf(const Chapter& chapter, int32_t character) const {
    float textTop = 0;
    const Text* text = rowText(chapter, textTop);
    if (!text || character <= 0)
        return 0;
    const TextLayout& layout = text->layout();
    const std::vector<TextLine>& lines = layout.lines();
    if (lines.empty() || character >= layout.characterCount())
        return textTop + layout.preferredHeight();
    const auto after = std::upper_bound(lines.begin(), lines.end(), character,
                                        [](int32_t at, const TextLine& line) { return at < line.start; });
    return textTop - (after == lines.begin() ? lines.front().top : std::prev(after)->top);
}
