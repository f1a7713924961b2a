/*
 * Resizes an input field as its text changes and refuses text that needs too many lines. Awake
 * sets up the text and measures the fixed offsets, and OnEnable subscribes onTextChanged. Each
 * longer text is measured through the layout system, which leads back to layoutValue and measure,
 * and is then either accepted by resize or cut by takeBackLastCharacter. If Awake finds no usable
 * field, the references stay empty, nothing is subscribed and layoutValue gives -1.
 */
#include "ui/widgets/InputFieldScaler.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/Utf16.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>

VELNOR_COMPONENT(InputFieldScaler, field("fontSize", &InputFieldScaler::fontSize),
                 field("fontSpacing", &InputFieldScaler::fontSpacing),
                 field("autoResizeWidth", &InputFieldScaler::autoResizeWidth),
                 field("min_Width", &InputFieldScaler::min_Width),
                 field("max_Width", &InputFieldScaler::max_Width),
                 field("autoResizeHeight", &InputFieldScaler::autoResizeHeight),
                 field("maxLines", &InputFieldScaler::maxLines),
                 field("autoResizeParent", &InputFieldScaler::autoResizeParent),
                 field("followParent", &InputFieldScaler::followParent));

namespace {

TextSettings settingsOf(const Text& text) {
    TextSettings settings;
    settings.font = FontLibrary::instance().font(text.font());
    settings.fontSize = text.fontSize();
    settings.lineSpacing = text.lineSpacing();
    settings.alignment = text.alignment();
    settings.horizontalOverflow = text.horizontalOverflow();
    settings.verticalOverflow = text.verticalOverflow();
    settings.richText = text.supportRichText() ? RichTextMode::On : RichTextMode::Off;
    // The current width decides where lines wrap, so a preferred height holds only for the width
    // the text has now.
    settings.width = text.rectTransform()->rect().width;
    settings.height = text.rectTransform()->rect().height;
    return settings;
}

} // namespace

void InputFieldScaler::Awake() {
    InputField* inputField = node()->getComponent<InputField>();
    Text* text = inputField ? inputField->textComponent() : nullptr;
    if (!text || !rectTransform()) {
        Debug::LogError("InputFieldScaler on \"" + node()->name() +
                        "\" needs an input field with a text component on a UI node");
        return;
    }
    m_inputField = inputField;
    m_textComponent = text;
    text->setFontSize(fontSize);
    text->setLineSpacing(fontSpacing);
    m_initWidth = rectTransform()->rect().width;
    inputField->setLineType(InputLineType::MultiLineNewline);
    m_length = utf16Length(inputField->text());

    // Comes after the font size and line spacing are set, because settingsOf reads them from the
    // text component.
    m_generator.layout("", settingsOf(*text));
    m_heightOffset = m_generator.preferredHeight();
    // A field 500 wide around a text 460 wide gives 40, so text needing 480 asks for a field of
    // 520.
    m_widthOffset = m_initWidth - text->rectTransform()->rect().width;
}

void InputFieldScaler::OnEnable() {
    LayoutComponent::OnEnable();
    if (InputField* inputField = m_inputField.get())
        m_listener = inputField->onValueChanged.add([this](const std::string& text) { onTextChanged(text); });
}

void InputFieldScaler::OnDisable() {
    if (InputField* inputField = m_inputField.get())
        inputField->onValueChanged.remove(m_listener);
    LayoutComponent::OnDisable();
}

void InputFieldScaler::onTextChanged(const std::string& text) {
    const int32_t length = utf16Length(text);
    if (length > m_length) {
        // Stored before a line can be refused, because the backspace announces its text here
        // again. Going from 12 to 13 units, the nested call must compare 12 with 13 to count as a
        // deletion.
        m_length = length;
        const float grownFrom = m_currentHeight;
        const float height = LayoutUtility::preferredSize(*rectTransform(), Axis::Vertical);
        // The height starts at 0, so the first character already counts as a growth. One change
        // adds at most one, however many lines it brings. With maxLines at 4, the fifth growth is
        // refused and the count returns to 4.
        if (height > m_currentHeight) {
            m_currentHeight = height;
            ++m_lines;
        }
        if (m_lines > maxLines) {
            // The refused line is not counted, so that typing it again is refused again.
            m_currentHeight = grownFrom;
            --m_lines;
            takeBackLastCharacter();
        } else {
            resize();
        }
    } else if (length < m_length) {
        m_length = length;
        if (InputField* inputField = m_inputField.get())
            inputField->setCharacterLimit(0);
    } else {
        // Text of equal length can still differ in width, as when one character replaces another.
        resize();
    }
    setDirty();
}

// Cutting the text announces a shorter text, which lifts the limit; the limit
// is set after it.
void InputFieldScaler::takeBackLastCharacter() {
    InputField* inputField = m_inputField.get();
    if (!inputField)
        return;
    inputField->backspace();
    inputField->setCharacterLimit(utf16Length(inputField->text()));
}

void InputFieldScaler::resize() {
    RectTransform* rect = rectTransform();
    // Height is set here only when autoResizeWidth is off.
    if (autoResizeWidth) {
        float width = LayoutUtility::preferredSize(*rect, Axis::Horizontal);
        if (width >= max_Width) {
            width = max_Width;
            if (InputField* inputField = m_inputField.get())
                inputField->setLineType(InputLineType::MultiLineNewline);
        }
        // Between 470 and 660, a preferred width of 700 becomes 660 and one of 300 becomes 470.
        rect->setSizeWithCurrentAnchors(Axis::Horizontal, std::max(width, min_Width));
    } else if (autoResizeHeight) {
        const float height = LayoutUtility::preferredSize(*rect, Axis::Vertical);
        rect->setSizeWithCurrentAnchors(Axis::Vertical, std::max(height, m_oriHeight));
    }
}

// Needs both references to be set, which layoutValue checks first. The result is the shared
// m_generator, so the next call overwrites it.
const TextLayout& InputFieldScaler::measure() {
    m_generator.layout(m_inputField->text(), settingsOf(*m_textComponent));
    return m_generator;
}

float InputFieldScaler::layoutValue(LayoutProperty property, Axis axis) {
    if (property != LayoutProperty::Preferred || !m_inputField || !m_textComponent)
        return -1;
    // If empty text measures 55 and the current text 110, the field asks for 165.
    if (axis == Axis::Vertical)
        return measure().preferredHeight() + m_heightOffset;
    if (!autoResizeWidth)
        return m_initWidth;
    const float width = measure().preferredWidth() + m_widthOffset;
    // With an initial width of 500, a measured 340 is raised to 500 while 520 stays.
    return m_keepInitWidthSize ? std::max(width, m_initWidth) : width;
}
