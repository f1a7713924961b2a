#pragma once

#include "engine/core/Object.h"
#include "ui/widgets/LinkedText.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Image;
class Sprite;

namespace Assets::Code::Base::Exten {

// A text with links written <src=TARGET>text</src> and inline pictures
// written <quad name=SPRITE size=S width=W /> (SPRITE as templates write
// sprites: "Atlas/atlas1:hall_ticket"). Each picture is an image child of the
// text, S units square, standing on the placeholder's lower-left corner;
// images are pooled among the text's children and never destroyed. A click on
// a link whose target starts with "`" and holds no "@" opens the rest of the
// target with the system's URL opener.
class RichText : public LinkedText {
public:
    using HrefInfo = LinkInfo;

    static constexpr const char* linkPattern = "<src=([^>\\n\\s]+)>(.*?)(</src>)";
    static constexpr const char* imagePattern =
        "<quad name=(.+?) size=(\\d*\\.?\\d+%?) width=(\\d*\\.?\\d+%?) />";
    static constexpr const char* linkColour = "<color=#e052db>";
    static constexpr char urlMarker = '`';

    // Loads pictures by name; when empty, names load as template sprites do.
    static inline std::function<std::shared_ptr<const Sprite>(const std::string&)> funLoadSprite;

    RichText();

    // Rewrite and picture update.
    void UpdateQuadImage();
    // The pooled images, in use or not.
    const std::vector<Ref<Image>>& imagesPool() const { return m_ImagesPool; }

    // The built-in handler: opens "`URL" targets without an "@".
    static void openMarkedTarget(const std::string& target);

protected:
    void rewrite() override;
    void placeOnVertices(const std::vector<TextVertex>& vertices) override;

private:
    // Drops images destroyed from outside, once per rewrite, and on the first
    // one takes over the text's active image children.
    void preparePool();
    void anchorAtPivot(Image& image) const;
    // The pool's image of this number (from 1), made when the pool is shorter.
    Image* poolImage(size_t number);
    std::shared_ptr<const Sprite> loadSprite(const std::string& name) const;

    std::vector<Ref<Image>> m_ImagesPool;
    std::vector<int32_t> m_ImagesVertexIndex;
};

} // namespace Assets::Code::Base::Exten

using Assets::Code::Base::Exten::RichText;
