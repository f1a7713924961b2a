/*
 * Pairs each scene name with the function that fills it; Runner::OnLoadComplete loads "Hall" by
 * the same string, so change both together.
 */
#include "startup/StartupScenes.h"

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "platform/AppsFlyerObjectScript.h"
#include "startup/Runner.h"

void registerStartupScenes(SceneManager& scenes) {
    scenes.registerScene("Start", [](Engine&) {
        Node::create("Runner")->addComponent<Runner>();
        Node::create("AppsFlyerObject")->addComponent<AppsFlyerObjectScript>();
    });
    scenes.registerScene("Hall", [](Engine&) {});
}
