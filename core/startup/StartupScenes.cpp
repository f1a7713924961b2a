/*
 * Ties scene names to the functions that fill them. Runner later loads "Hall" by the same string,
 * so the two spellings must match.
 */
#include "core/startup/StartupScenes.h"

#include "core/startup/Runner.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "platform/AppsFlyerObjectScript.h"

void registerStartupScenes(SceneManager& scenes) {
    scenes.registerScene("Start", [](Engine&) {
        Node::create("Runner")->addComponent<Runner>();
        Node::create("AppsFlyerObject")->addComponent<AppsFlyerObjectScript>();
    });
    scenes.registerScene("Hall", [](Engine&) {});
}
