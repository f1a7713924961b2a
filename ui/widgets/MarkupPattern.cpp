#include "ui/widgets/MarkupPattern.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::string_view kPictureOpen = "<quad name=";
constexpr std::string_view kSizeAttribute = " size=";
constexpr std::string_view kWidthAttribute = " width=";
constexpr std::string_view kPictureClose = " />";

// What ends a link's target: ">", a line break or white space (as "\s" has it).
bool endsTarget(char c) {
    return c == '>' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The end of a number as "\d*\.?\d+%?" reads it, starting at `at` and
// followed by `next`; none when there is none.
std::optional<size_t> numberEnd(std::string_view text, size_t at, std::string_view next) {
    size_t end = at;
    while (end < text.size() && (isDigit(text[end]) || text[end] == '.' || text[end] == '%'))
        ++end;
    // The number's bytes cannot start `next`, so it is the whole run or nothing.
    if (text.substr(end, next.size()) != next)
        return std::nullopt;
    std::string_view number = text.substr(at, end - at);
    if (!number.empty() && number.back() == '%')
        number.remove_suffix(1);
    if (number.empty() || !isDigit(number.back()) || std::count(number.begin(), number.end(), '.') > 1 ||
        number.find('%') != std::string_view::npos)
        return std::nullopt;
    return end;
}

struct PictureTail {
    size_t at = 0;
    std::optional<size_t> end;
    MarkupPattern::Span size;
    MarkupPattern::Span width;
};

// Whether " size=N width=N />" starts at `at`.
PictureTail pictureTailAt(std::string_view text, size_t at) {
    PictureTail tail{at, std::nullopt, {}, {}};
    const size_t sizeAt = at + kSizeAttribute.size();
    const std::optional<size_t> sizeEnd = numberEnd(text, sizeAt, kWidthAttribute);
    if (!sizeEnd)
        return tail;
    const size_t widthAt = *sizeEnd + kWidthAttribute.size();
    const std::optional<size_t> widthEnd = numberEnd(text, widthAt, kPictureClose);
    if (!widthEnd)
        return tail;
    tail.end = *widthEnd + kPictureClose.size();
    tail.size = {sizeAt, *sizeEnd};
    tail.width = {widthAt, *widthEnd};
    return tail;
}

} // namespace

MarkupPattern::MarkupPattern(std::string open, std::string close)
    : m_open(std::move(open))
    , m_close(std::move(close)) {}

MarkupPattern MarkupPattern::link(std::string_view open, std::string_view close) {
    return MarkupPattern(std::string(open), std::string(close));
}

MarkupPattern MarkupPattern::picture() {
    return MarkupPattern({}, {});
}

void MarkupPattern::forEachMatch(std::string_view text,
                                 const std::function<void(const Match&)>& visit) const {
    if (m_open.empty())
        forEachPicture(text, visit);
    else
        forEachLink(text, visit);
}

void MarkupPattern::forEachLink(std::string_view text, const std::function<void(const Match&)>& visit) const {
    Match match;
    size_t from = 0;
    for (;;) {
        const size_t start = text.find(m_open, from);
        if (start == std::string_view::npos)
            return;
        const size_t target = start + m_open.size();
        size_t targetEnd = target;
        while (targetEnd < text.size() && !endsTarget(text[targetEnd]))
            ++targetEnd;
        if (targetEnd == target || targetEnd == text.size() || text[targetEnd] != '>') {
            // An opening wholly inside this target would end its own target at the same byte
            // and fail the same way; only one that reaches past it can match.
            from = targetEnd + 1 - m_open.size();
            continue;
        }
        const size_t body = targetEnd + 1;
        const size_t close = text.find(m_close, body);
        // Every later opening's text starts later still, so none finds a close either.
        if (close == std::string_view::npos)
            return;
        const size_t end = close + m_close.size();
        match.groups = {{start, end}, {target, targetEnd}, {body, close}, {close, end}};
        visit(match);
        from = end;
    }
}

void MarkupPattern::forEachPicture(std::string_view text,
                                   const std::function<void(const Match&)>& visit) const {
    Match match;
    size_t from = 0;
    // The first complete tail at or after the place last searched; the name runs to the first
    // one after its first byte, so a later opening never needs an earlier tail.
    std::optional<PictureTail> tail;
    for (;;) {
        const size_t start = text.find(kPictureOpen, from);
        if (start == std::string_view::npos)
            return;
        const size_t name = start + kPictureOpen.size();
        if (!tail || tail->at < name + 1) {
            tail.reset();
            for (size_t at = text.find(kSizeAttribute, name + 1); at != std::string_view::npos;
                 at = text.find(kSizeAttribute, at + 1)) {
                if (PictureTail found = pictureTailAt(text, at); found.end) {
                    tail = found;
                    break;
                }
            }
        }
        // No tail lies after this opening, so none lies after any later one.
        if (!tail)
            return;
        match.groups = {{start, *tail->end}, {name, tail->at}, tail->size, tail->width};
        visit(match);
        from = *tail->end;
    }
}
