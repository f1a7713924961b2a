#include "tests/screens/UIReadScene.h"

#include <gtest/gtest.h>

namespace {

using UIReadIdleTest = UIReadScene;

// An open reader left alone lets the window's loop sleep until its next
// timer: no component of it asks for every frame while nothing moves, speaks
// or glides, and no hidden panel waits in the start queue.
TEST_F(UIReadIdleTest, AnIdleReaderLetsTheEngineSleep) {
    openAndSettle(makeBook(1, {3000, 3000, 3000, 3000}));
    seconds(2);
    EXPECT_GT(engine.idleSeconds(), frame) << "nothing on screen changes";

    // Moving the text wakes it for the frames it moves in, then it sleeps again.
    RectTransform* content = RectTransform::of(reader->scroll_content.get());
    content->setAnchoredPosition(content->anchoredPosition() + Vec2{0, 400});
    step();
    seconds(2);
    EXPECT_GT(engine.idleSeconds(), frame);
}

} // namespace
