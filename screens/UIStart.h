#pragma once

#include "engine/core/Args.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "ui/framework/UIWindow.h"

#include <cstdint>

class Image;
class Node;
class Text;
struct PointerEvent;

// The loading screen: the application version, a loading bar with its
// percentage that runs towards the latest LOAD_PERCENT at no more than 2
// points a frame and never back, and a feedback button that opens a support
// e-mail. 0.2 s after the bar reaches 100 it publishes LOAD_COMPLETE, once.
class UIStart : public UIWindow {
public:
    // The bar's width in UI units at 100 %.
    static constexpr int32_t maxLen = 770;
    static constexpr const char* feedbackSubject = "Meet a problem about velnor";

    Ref<Text> percentText;
    Ref<Image> loadingBar;
    Ref<Node> btn_feedback;
    Ref<Text> ver;

    // The value the bar shows, and the latest published load percentage.
    int32_t currentPercent = 0;
    int32_t targetPercent = 0;

    void OnPercentChange(int key, const Args& param);
    void OnBtnClick(PointerEvent& event);
    // Loading cannot be closed.
    bool OnBack() override { return false; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void init();
    Routine AddPercent();
    void UpdateLoadingBar();
};
