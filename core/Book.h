#pragma once

#include "core/Chapter.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CoverKit;

// One entry of the book catalogue. Shared by reference (std::shared_ptr<Book>):
// BookManager::books holds the records that every screen points at.
struct Book {
    // Far more chapters than any serial has: the reader makes a record for each.
    static constexpr int32_t chapterCountLimit = 100'000;

    // Also the key of the book's entry in the save document.
    int32_t id = 0;
    std::string name;
    // Resource path of the cover picture: "cover/" and the catalogue's cover column.
    std::string coverName;
    // Empty when the catalogue gives "0".
    std::string desc;
    int32_t maxChapter = 0;
    // Folder and file-name prefix of the chapter texts.
    std::string chapterFolderName;
    std::vector<std::string> categoryArr;
    // The book's row in the hall, set when the hall builds its list.
    Ref<CoverKit> coverKitInHall;
    // Rebuilt each time the reader opens the book; empty before.
    std::vector<std::shared_ptr<Chapter>> chapters;
    bool autoUnlock = false;
};
