#pragma once

#include <any>
#include <vector>

// The boxed argument array handed to event listeners. Events without arguments
// pass an empty array, never a missing one.
using Args = std::vector<std::any>;
