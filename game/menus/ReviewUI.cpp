#include "game/menus/ReviewUI.h"

#include "engine/platform/OpenUrl.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"

void ReviewUI::OpenThis() {
    UIScreen::OpenThis();
}

void ReviewUI::CloseThis() {
    UIScreen::CloseThis();
}

void ReviewUI::GoToURL() {
    // Kept with the next save; marked whether or not the address opens.
    if (GameManager* gm = GameManager::Instance; gm && gm->PersistentData)
        gm->PersistentData->liveSaveData.reviewedAlready = true;
    engine::OpenURL(feedbackURL);
    CloseThis();
}
