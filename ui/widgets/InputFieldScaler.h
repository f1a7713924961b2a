#pragma once

#include "engine/core/Object.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/LayoutComponent.h"
#include "engine/ui/LayoutInterfaces.h"

#include <cstdint>
#include <string>

class InputField;
class RectTransform;
class Text;

// Lets the text-input field on its node grow with its text: wider as the text
// gets longer, up to max_Width, after which it wraps onto new lines; at most
// maxLines line growths, after which the character that would start another
// line is taken back and the field is limited to its length until text is
// deleted. As a layout element it asks for the size the text needs.
class InputFieldScaler : public LayoutComponent, public ILayoutElement {
public:
    int fontSize = 48;
    float fontSpacing = 1.1f;
    bool autoResizeWidth = true;
    float min_Width = 470;
    float max_Width = 660;
    bool autoResizeHeight = true;
    int maxLines = 4;
    // Carried for templates that set them; the scaler itself does not read them.
    bool autoResizeParent = true;
    Ref<RectTransform> followParent;

    // Only preferred sizes are asked for: the width the text needs unwrapped
    // (never below the initial width), and the height it needs at the text
    // component's width.
    float layoutValue(LayoutProperty property, Axis axis) override;
    int layoutPriority() const override { return m_priority; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void onTextChanged(const std::string& text);
    void takeBackLastCharacter();
    void resize();
    const TextLayout& measure();

    bool m_keepInitWidthSize = true;
    int m_priority = 1;
    // The smallest height the field is given.
    float m_oriHeight = 100;
    // The tallest preferred height seen, and how many times it grew.
    float m_currentHeight = 0;
    int m_lines = 0;
    int32_t m_length = 0;
    float m_initWidth = 0;
    Ref<InputField> m_inputField;
    Ref<Text> m_textComponent;
    // Added to the measured text: its height with no text, and the field's
    // width beyond its text component's.
    float m_heightOffset = 0;
    float m_widthOffset = 0;
    TextLayout m_generator;
    int m_listener = 0;
};
