#include "game/walker/LegContact.h"

#include "game/walker/DWalker.h"

void LegContact::OnCollisionEnter(const engine::Collision& collision) {
    // Only the player's legs react to their contacts.
    if (DWalker* walker = dwalker.Get(); walker && walker->operatorType == OperatorType::Human)
        walker->LegContact();
}
