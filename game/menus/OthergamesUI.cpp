/*
 * Passes the stored address to the platform's URL opener on request.
 */
#include "game/menus/OthergamesUI.h"

#include "engine/platform/OpenUrl.h"

void OthergamesUI::OpenURL() {
    engine::OpenURL(feedbackURL);
}
