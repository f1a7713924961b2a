#pragma once

#include "ui/widgets/LinkedText.h"

#include <functional>
#include <string>

// A text with links written <a href=ADDRESS>text</a>. While the component is
// enabled, a click on a link opens a pre-filled e-mail to the address; the
// window that shows the text says how to tell the user when none can start.
class HyperlinkText : public LinkedText {
public:
    using HyperlinkInfo = LinkInfo;

    static constexpr const char* linkPattern = "<a href=([^>\\n\\s]+)>(.*?)(</a>)";
    static constexpr const char* linkColour = "<color=#cb0c6d>";
    static constexpr const char* mailSubject = "To be a writer";

    // Runs with the link's address when no mail program could take the message.
    using MailFailed = std::function<void(const std::string& address)>;

    // The built-in listener.
    void OnHyperlinkTextInfo(const std::string& info);
    void setMailFailed(MailFailed onFailed) { m_mailFailed = std::move(onFailed); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void rewrite() override;

private:
    HyperlinkText* mHyperlinkText = nullptr;
    int m_listener = 0;
    MailFailed m_mailFailed;
};
