/*
 * Listens for failed saves while enabled and turns each into a timed panel: showing sets a
 * deadline in unscaled time, and the per-frame check hides the panel once it passes.
 */
#include "game/uikit/SaveFailedNotice.h"

#include "engine/core/GameObject.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/data/PersistentData.h"

void SaveFailedNotice::OnEnable() {
    PersistentData* data = persistentData.Get();
    if (!data) return;
    // Keeps the object subscribed to, so OnDisable unsubscribes from that one even if
    // persistentData points elsewhere by then.
    source_.Reset(data);
    data->OnSaveFailed.Add(this, [this](const std::string& why) { Show(why); });
    // Told at start too, before the first save moment.
    if (!engine::MayWriteDataFolder()) Show(engine::kAnotherCopyOwnsTheFolder);
}

void SaveFailedNotice::OnDisable() {
    if (PersistentData* data = source_.Get()) data->OnSaveFailed.Remove(this);
    source_.Reset();
}

void SaveFailedNotice::Show(const std::string& reason) {
    if (engine::Text* text = label.Get()) text->text = "Could not save: " + reason;
    if (engine::GameObject* p = panel.Get()) p->SetActive(true);
    // A repeat moves the deadline: with 4 seconds, notices at 10 and 12 hide at 16.
    hideAt_ = engine::Time::unscaledTime() + showSeconds;
}

void SaveFailedNotice::OnFrame() {
    if (hideAt_ < 0.0 || engine::Time::unscaledTime() < hideAt_) return;
    hideAt_ = -1.0;
    if (engine::GameObject* p = panel.Get()) p->SetActive(false);
}
