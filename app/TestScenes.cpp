/*
 * Registers each test scene under a name, with a loader that instantiates the scene's template
 * when it runs; a template that does not load adds no nodes.
 */
#include "app/TestScenes.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"
#include "engine/res/UiTemplate.h"

namespace {

void registerTemplateScene(SceneManager& scenes, const std::string& name, std::string templatePath) {
    scenes.registerScene(name, [templatePath](Engine&) {
        if (const auto scene = Resources::loadTemplate(templatePath))
            scene->instantiate();
    });
}

} // namespace

void registerTestScenes(SceneManager& scenes) {
    registerTemplateScene(scenes, "TestScroll", "test-scenes/scroll");
    registerTemplateScene(scenes, "TestWave", "test-scenes/wave");
}
