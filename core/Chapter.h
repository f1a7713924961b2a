#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One chapter of the book open in the reader. Shared by reference
// (std::shared_ptr<Chapter>): the reading session, the access rules and the
// UNLOCK_CHAPTER event all see the same record. Where it sits in the reader
// and which rows show it are the session's and the screens' business.
//
// Its text is read when it is first asked for: a book opens knowing only
// which chapters have a text and how long each is.
struct Chapter {
    // The largest chapter text read, about twenty times a long chapter: a
    // runaway file would otherwise take gigabytes and most of a minute to lay out.
    static constexpr size_t sizeLimit = 1024 * 1024;

    // 1-based chapter number.
    int32_t id = 0;
    bool needPay = false;
    bool havePay = false;

    // The text resource named `pathPrefix` and the chapter's id, of `bytes`
    // bytes, read on first use; the chapters of a book share the prefix. A
    // file over the limit is refused at once, with its error line.
    void setTextSource(std::shared_ptr<const std::string> pathPrefix, size_t bytes);
    // Whether the chapter has a text: false when its resource does not exist
    // or is larger than the limit.
    bool hasText() const { return m_hasText; }
    // Its length in bytes, known without reading it.
    size_t textSize() const { return m_bytes; }
    // Read on the first call; empty when the chapter has no text, or when it
    // could not be read after all (one error line, and an empty text after).
    const std::optional<std::string>& text() const;

private:
    bool m_hasText = false;
    size_t m_bytes = 0;
    std::shared_ptr<const std::string> m_pathPrefix;
    mutable std::optional<std::string> m_text;
};
