/*
 * Rewrites address links as coloured text and answers a click on one by starting an e-mail. The
 * click listener is held only from OnEnable to OnDisable.
 */
#include "ui/widgets/HyperlinkText.h"

#include "economy/CToolsUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "ui/widgets/MarkupPattern.h"

VELNOR_COMPONENT(HyperlinkText, inherits<LinkedText>());

namespace {
const MarkupPattern& s_HrefRegex() {
    static const MarkupPattern pattern = MarkupPattern::link("<a href=", "</a>");
    return pattern;
}

// Shared by all instances, so rewrites must run one at a time.
std::string s_TextBuilder;
} // namespace

void HyperlinkText::Awake() {
    mHyperlinkText = node()->getComponent<HyperlinkText>();
}

void HyperlinkText::OnEnable() {
    LinkedText::OnEnable();
    // An id of 0 means not registered; the check keeps one click from starting two mails.
    if (mHyperlinkText && !m_listener)
        m_listener =
            mHyperlinkText->onHrefClick().add([this](const std::string& info) { OnHyperlinkTextInfo(info); });
}

void HyperlinkText::OnDisable() {
    if (mHyperlinkText && m_listener)
        mHyperlinkText->onHrefClick().remove(m_listener);
    m_listener = 0;
    LinkedText::OnDisable();
}

void HyperlinkText::rewrite() {
    m_OutputText = GetOutputText(text(), s_HrefRegex(), linkColour, s_TextBuilder, m_HrefInfos);
}

void HyperlinkText::OnHyperlinkTextInfo(const std::string& info) {
    Debug::Log("超链接信息：" + info);
    std::function<void()> onFailed;
    // Captures copies, not this component, which may be gone when the failure is reported.
    if (m_mailFailed)
        onFailed = [failed = m_mailFailed, info] { failed(info); };
    CToolsUtil::GotoEmail(info, mailSubject, "", std::move(onFailed));
}
