#include "core/Chapter.h"

#include "engine/res/Resources.h"

void Chapter::setTextSource(std::shared_ptr<const std::string> pathPrefix, size_t bytes) {
    m_text.reset();
    m_pathPrefix = std::move(pathPrefix);
    m_bytes = bytes;
    m_hasText = bytes <= sizeLimit;
    // Read now for its error line: the chapter is shown as missing.
    if (!m_hasText)
        m_text = Resources::loadText(*m_pathPrefix + std::to_string(id), sizeLimit);
}

const std::optional<std::string>& Chapter::text() const {
    if (m_hasText && !m_text) {
        m_text = Resources::loadText(*m_pathPrefix + std::to_string(id), sizeLimit);
        if (!m_text)
            m_text = std::string();
    }
    return m_text;
}
