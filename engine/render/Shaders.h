#pragma once

#include "engine/render/Material.h"

#include <memory>
#include <string>
#include <string_view>

// Shaders by name. Each shader registers itself from its own object file:
//   const bool registered = Shaders::add("Story/Water Wave", &drawWave);
namespace Shaders {
// False (and the first one kept) when the name is taken.
bool add(std::string name, Shader::Draw draw, Shader::DrawPart drawPart = nullptr);
// Null, with an error line, for a name nobody registered.
std::shared_ptr<const Shader> find(std::string_view name);
} // namespace Shaders
