#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Geometry.h"

#include <string>

class Button;
class Node;
class RectTransform;
class Text;
class Toggle;

// Fills the scroll test scene: copies the hidden sample row 300 times with
// texts of different lengths, and answers the events its template binds, the
// message "SetStatus" (its text becomes the status line) and pauses. Each
// answer is shown in the status line and written to the log.
class TestScrollScene : public Component {
public:
    static constexpr int rowCount = 300;

    Ref<Node> sample;
    Ref<RectTransform> content;
    Ref<Text> status;

    void OnScroll(Vec2 position);
    void OnRowButton(Button* button);
    void OnDarkRows(Toggle* toggle);

protected:
    void Start() override;
    void OnApplicationPause(bool paused) override;

private:
    void show(std::string message);

    int m_lastPercent = -1;
};
