/*
 * Forwards each call to the clock of the current engine, which is looked up every time, so no time
 * state is kept here.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

double Time::time() {
    return Engine::instance().clock().time;
}
double Time::deltaTime() {
    return Engine::instance().clock().deltaTime;
}
double Time::unscaledTime() {
    return Engine::instance().clock().unscaledTime;
}
double Time::unscaledDeltaTime() {
    return Engine::instance().clock().unscaledDeltaTime;
}
double Time::timeScale() {
    return Engine::instance().clock().timeScale;
}
void Time::setTimeScale(double scale) {
    // Game time can stop but not run backwards: a scale of -0.5 is stored as 0.
    Engine::instance().clock().timeScale = scale < 0.0 ? 0.0 : scale;
}
int64_t Time::frameCount() {
    return Engine::instance().clock().frameCount;
}
int Time::targetFrameRate() {
    return Engine::instance().clock().targetFrameRate;
}
void Time::setTargetFrameRate(int fps) {
    Engine::instance().clock().targetFrameRate = fps;
}
