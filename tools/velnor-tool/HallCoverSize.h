#pragma once

#include <optional>
#include <string>

struct CoverSize {
    int width = 0;
    int height = 0;
};

// The largest size, in canvas units (pixels at 1080 wide), at which the hall's
// template draws a book cover: the `pic` picture of each of its CoverKit
// components. Nothing, with the reason in `problem`, when the template or its
// cover pictures cannot be found among the asset folders.
std::optional<CoverSize> hallCoverSize(std::string& problem);
