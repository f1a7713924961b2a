/*
 * Keeps an edited string within its rules and mirrors it into a Text component. Setting, typing
 * and deleting all pass through change(), which filters the string, stores it, shows it and then,
 * if asked, tells the listeners.
 */
#include "engine/ui/InputField.h"

#include "engine/res/ComponentRegistry.h"
#include "engine/text/Utf16.h"
#include "engine/ui/Text.h"

#include <algorithm>

VELNOR_ENUM_NAMES(InputLineType, {"SingleLine", InputLineType::SingleLine},
                  {"MultiLineNewline", InputLineType::MultiLineNewline});
// Templates set the text without notifying: a template describes a state, it does not change one.
VELNOR_COMPONENT(InputField, field("text", &InputField::text, &InputField::setTextWithoutNotify),
                 field("characterLimit", &InputField::characterLimit, &InputField::setCharacterLimit),
                 field("lineType", &InputField::lineType, &InputField::setLineType),
                 field("textComponent", &InputField::textComponentRef, &InputField::setTextComponent),
                 event("onValueChanged", &InputField::onValueChanged));

void InputField::setText(std::string text) {
    change(std::move(text), Notify::Yes);
}

void InputField::setTextWithoutNotify(std::string text) {
    change(std::move(text), Notify::No);
}

void InputField::setCharacterLimit(int32_t limit) {
    // Zero means no limit, and negative values become zero. The present text is not cut until the
    // next change().
    m_characterLimit = std::max(limit, 0);
}

void InputField::setTextComponent(Ref<Text> text) {
    m_textComponent = std::move(text);
    show();
}

void InputField::insertText(const std::string& typed) {
    change(m_text + typed, Notify::Yes);
}

void InputField::backspace() {
    const int32_t length = utf16Length(m_text);
    // The length counts UTF-16 units while the string is UTF-8, so the cut is converted to a byte
    // offset.
    if (length > 0)
        change(m_text.substr(0, utf8Offset(m_text, length - 1)), Notify::Yes);
}

void InputField::change(std::string text, Notify notify) {
    std::erase(text, '\r');
    if (!multiLine())
        std::erase(text, '\n');
    // Runs after the line breaks are removed, so they do not use up the limit.
    if (m_characterLimit > 0)
        text.resize(utf16Prefix(text, m_characterLimit).size());
    // Compares the filtered text: typing into a full field changes nothing and notifies nobody.
    if (text == m_text)
        return;
    m_text = std::move(text);
    show();
    if (notify == Notify::No)
        return;
    // Copied: a listener may change the text again, and the later listeners
    // are still told of this change.
    const std::string changed = m_text;
    onValueChanged.invoke(changed);
}

void InputField::show() {
    if (Text* text = m_textComponent.get())
        text->setText(m_text);
}
