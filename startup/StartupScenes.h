#pragma once

class SceneManager;

// Registers the start-up scene "Start", which holds the Runner and the
// attribution SDK's starter, and the hall scene "Hall", which is empty: every
// screen lives on the UI root.
void registerStartupScenes(SceneManager& scenes);
