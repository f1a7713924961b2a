#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Hook.h"

#include <cstdint>
#include <string>

class Text;

enum class InputLineType {
    // Line breaks are not taken.
    SingleLine,
    // A typed new line is a line break in the text.
    MultiLineNewline,
};

// A text-input field: the text typed so far, shown by a text component.
// Typing arrives at the end of the text through insertText and backspace (the
// window hands them the desktop's text input). Every change of the text,
// typed or set by code, calls onValueChanged with the new text, except one
// made with setTextWithoutNotify. Lengths are UTF-16 units.
class InputField : public Component {
public:
    Hook<const std::string&> onValueChanged;

    const std::string& text() const { return m_text; }
    // The text is cut to the character limit and, on a single line, loses its line breaks.
    void setText(std::string text);
    void setTextWithoutNotify(std::string text);

    // The most units the text may hold; 0 is no limit. A text already longer
    // keeps its length until it next changes.
    int32_t characterLimit() const { return m_characterLimit; }
    void setCharacterLimit(int32_t limit);

    InputLineType lineType() const { return m_lineType; }
    void setLineType(InputLineType type) { m_lineType = type; }
    bool multiLine() const { return m_lineType != InputLineType::SingleLine; }

    Text* textComponent() const { return m_textComponent.get(); }
    Ref<Text> textComponentRef() const { return m_textComponent; }
    void setTextComponent(Ref<Text> text);

    // Typed text, added at the end; a new line comes as "\n".
    void insertText(const std::string& typed);
    // Removes the last character.
    void backspace();

private:
    enum class Notify { Yes, No };

    void change(std::string text, Notify notify);
    void show();

    std::string m_text;
    int32_t m_characterLimit = 0;
    InputLineType m_lineType = InputLineType::SingleLine;
    Ref<Text> m_textComponent;
};
