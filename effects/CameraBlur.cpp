/*
 * Draws the source through the shader into a temporary picture whose sides are divided by the
 * divisor, then copies that up to the destination. The full and the partial draw both go through
 * prepare(), which records the settings, advances TimeX and fills the material before the first
 * blit. reproducible() later compares that record with the current settings.
 */
#include "effects/CameraBlur.h"

#include "engine/core/Time.h"
#include "engine/device/Screen.h"
#include "engine/render/Picture.h"
#include "engine/render/ShaderFields.h"
#include "engine/render/TemporaryPictures.h"
#include "engine/res/ComponentRegistry.h"

#include <algorithm>

VELNOR_COMPONENT(CameraBlur, field("SCShader", &CameraBlur::SCShader), field("Radius", &CameraBlur::Radius),
                 field("FastFilter", &CameraBlur::FastFilter), field("TimeX", &CameraBlur::TimeX),
                 field("Factor", &CameraBlur::Factor));

Material& CameraBlur::material() {
    if (!m_material)
        m_material = std::make_shared<Material>(SCShader);
    return *m_material;
}

// A divisor of 0 would divide by zero, a negative one give a picture of no size.
int32_t CameraBlur::divisor() const {
    return std::max(FastFilter, 1);
}

CameraBlur::Settings CameraBlur::settings() const {
    return {Radius, divisor(), Factor, SCShader.get(), Screen::width(), Screen::height()};
}

// False until the first draw, since an empty m_drawnWith equals no settings; afterwards a changed
// screen size alone also makes it false.
bool CameraBlur::reproducible() const {
    return m_drawnWith == settings();
}

int32_t CameraBlur::prepare() {
    m_drawnWith = settings();
    Material& shaderMaterial = material();
    const auto frameTime = static_cast<float>(Time::deltaTime());
    float time = TimeX + frameTime;
    if (time > 50)
        time = 0;
    TimeX = time + frameTime;
    if (TimeX > 100)
        TimeX = 0;

    const int32_t filter = divisor();
    shaderMaterial.setFloat("_TimeX", TimeX);
    // The pass works on reduced pixels, so the radius shrinks with them: 150 at a divisor of 2
    // becomes 75.
    shaderMaterial.setFloat("_Radius", Radius / static_cast<float>(filter));
    shaderMaterial.setFloat("_Factor", Factor);
    shaderMaterial.setVector("_ScreenResolution", {static_cast<float>(Screen::width() / filter),
                                                   static_cast<float>(Screen::height() / filter), 0, 0});
    return filter;
}

void CameraBlur::OnRenderImage(const Picture& source, Picture& destination) {
    const int32_t filter = prepare();
    Picture* reduced = TemporaryPictures::get(source.width() / filter, source.height() / filter);
    Graphics::blit(source, *reduced, &material());
    Graphics::blit(*reduced, destination);
    // Released only after the second blit, which still reads from it.
    TemporaryPictures::release(reduced);
}

// The smaller picture holds only the part just drawn again, which is all
// that the copy up to the destination's size reads.
bool CameraBlur::OnRenderImagePart(const Picture& source, Picture& destination,
                                   std::vector<ClipRect>& areas) {
    // Must come before prepare(), so that a refusal leaves TimeX and m_drawnWith untouched.
    if (const auto& shader = material().shader(); shader && shader->draw && !shader->drawPart)
        return false;
    // Called once for all areas, so they share one time step.
    const int32_t filter = prepare();
    Picture* reduced = TemporaryPictures::get(source.width() / filter, source.height() / filter);
    for (ClipRect& area : areas) {
        const ClipRect reducedArea =
            Graphics::blitPart(source, *reduced, area, &material()).value_or(ClipRect{});
        // Each entry changes from the altered source area to the destination area written; a blit
        // without a result leaves it empty, to be erased below.
        area = Graphics::blitPart(*reduced, destination, reducedArea).value_or(ClipRect{});
    }
    TemporaryPictures::release(reduced);
    std::erase_if(areas, [](const ClipRect& area) { return area.empty(); });
    return true;
}
