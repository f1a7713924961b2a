#pragma once

#include "ui/widgets/LinkedText.h"

// A text with links written <a href=ADDRESS>text</a>. While the component is
// enabled, a click on a link opens a pre-filled e-mail to the address.
class HyperlinkText : public LinkedText {
public:
    using HyperlinkInfo = LinkInfo;

    static constexpr const char* linkPattern = "<a href=([^>\\n\\s]+)>(.*?)(</a>)";
    static constexpr const char* linkColour = "<color=#cb0c6d>";
    static constexpr const char* mailSubject = "To be a writer";

    // The built-in listener.
    void OnHyperlinkTextInfo(const std::string& info);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void rewrite() override;

private:
    HyperlinkText* mHyperlinkText = nullptr;
    int m_listener = 0;
};
