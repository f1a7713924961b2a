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

bool CameraBlur::reproducible() const {
    return m_drawnWith == settings();
}

void CameraBlur::OnRenderImage(const Picture& source, Picture& destination) {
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
    shaderMaterial.setFloat("_Radius", Radius / static_cast<float>(filter));
    shaderMaterial.setFloat("_Factor", Factor);
    shaderMaterial.setVector("_ScreenResolution", {static_cast<float>(Screen::width() / filter),
                                                   static_cast<float>(Screen::height() / filter), 0, 0});

    Picture* reduced = TemporaryPictures::get(source.width() / filter, source.height() / filter);
    Graphics::blit(source, *reduced, &shaderMaterial);
    Graphics::blit(*reduced, destination);
    TemporaryPictures::release(reduced);
}
