/*
 * Opens the overlay only while haveWait is false, but closes without asking, so EndWait may be
 * called with no wait running.
 */
#include "ui/framework/WaitManager.h"

#include "ui/framework/UIManager.h"
#include "ui/framework/UIWait.h"

void WaitManager::StartWait() {
    if (haveWait)
        return;
    UIManager::OpenUI<UIWait>();
    haveWait = true;
}

void WaitManager::EndWait() {
    UIManager::CloseUI<UIWait>();
    haveWait = false;
}
