#include "engine/core/Time.h"

#include "engine/core/Engine.h"

double Time::time() {
    return Engine::current().clock().time;
}
double Time::deltaTime() {
    return Engine::current().clock().deltaTime;
}
double Time::unscaledTime() {
    return Engine::current().clock().unscaledTime;
}
double Time::unscaledDeltaTime() {
    return Engine::current().clock().unscaledDeltaTime;
}
double Time::timeScale() {
    return Engine::current().clock().timeScale;
}
void Time::setTimeScale(double scale) {
    Engine::current().clock().timeScale = scale < 0.0 ? 0.0 : scale;
}
int64_t Time::frameCount() {
    return Engine::current().clock().frameCount;
}
int Time::targetFrameRate() {
    return Engine::current().clock().targetFrameRate;
}
void Time::setTargetFrameRate(int fps) {
    Engine::current().clock().targetFrameRate = fps;
}
