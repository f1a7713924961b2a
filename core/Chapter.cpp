#include "core/Chapter.h"

#include "engine/res/Resources.h"

void Chapter::setTextSource(std::string path, size_t bytes) {
    m_text.reset();
    m_path = std::move(path);
    m_bytes = bytes;
    m_hasText = bytes <= sizeLimit;
    // Read now for its error line: the chapter is shown as missing.
    if (!m_hasText)
        m_text = Resources::loadText(m_path, sizeLimit);
}

void Chapter::setText(std::optional<std::string> text) {
    m_path.clear();
    m_hasText = text.has_value();
    m_bytes = text ? text->size() : 0;
    m_text = std::move(text);
}

const std::optional<std::string>& Chapter::text() const {
    if (m_hasText && !m_text) {
        m_text = Resources::loadText(m_path, sizeLimit);
        if (!m_text)
            m_text = std::string();
    }
    return m_text;
}
