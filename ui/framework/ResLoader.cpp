/*
 * Looks a template up by path and instantiates it, passing a failed lookup on as null.
 */
#include "ui/framework/ResLoader.h"

#include "engine/res/Resources.h"
#include "engine/res/UiTemplate.h"

Node* ResLoader::LoadFromAll(std::string_view assetName, Node* slot) {
    const auto uiTemplate = Resources::loadTemplate(assetName);
    return uiTemplate ? uiTemplate->instantiate(slot) : nullptr;
}
