#pragma once

class Node;

// Copies a node with its subtree under `parent` (a scene root when null), the
// way the app copies a hidden sample row: names, active flags, components and
// their registered fields. References that point inside the subtree point at
// the copies; references to anything outside it are kept as they are. Event
// bindings are wired anew for the copy. The copy is built inactive and then
// takes the original's active flag, so its components wake with their fields
// set. A component whose class is not registered cannot be copied: the copy
// lacks it and an error line names it.
Node* instantiate(const Node* original, Node* parent = nullptr);
