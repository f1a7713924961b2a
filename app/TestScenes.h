#pragma once

class SceneManager;

// Scenes that show the UI toolkit on its own, built from the templates in
// assets/test-scenes: `velnor --scene TestScroll` (300 text rows of different
// lengths in a scroll view with a masked viewport, a vertical layout group
// with size fitters, a button with an event trigger on every row, and a toggle);
// `velnor --scene TestWave` (the water-wave camera filter over a picture).
void registerTestScenes(SceneManager& scenes);
