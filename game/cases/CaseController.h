#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/cases/CaseConfig.h"
#include "game/cases/CaseOpeningVisualController.h"

namespace Orvanth::CaseOpeningToolkit::Base {

// What every case does: build its item list, fill its strip, pick an item by weight and start
// the strip on it. The coin case and the skin case derive from it and listen to the strip.
class CaseController : public engine::Component {
  public:
    // The case's data; set by the screen's builder.
    std::shared_ptr<CaseConfig> caseConfig;
    // The strip this case drives; the one on the same object when not set.
    engine::Ref<CaseOpeningVisualController> caseOpeningVisualController;

    // Opens the case (the open buttons): refills the strip unless skipRandomizing, picks an
    // item and starts the strip on it. When the draw finds no group with weight, or the drawn
    // group holds no items, nothing starts and the open buttons stay as they are.
    virtual void OpenCase(bool skipRandomizing);

    // The item chosen by the last PickItem: the configuration's template, not a strip copy;
    // nullptr before the first pick and after a pick that found nothing.
    CaseItemBase* SelectedItem() const { return selectedItem_.get(); }

  protected:
    // Called by a concrete case each time it becomes active.
    void Init();
    // Draws a group by weight, then an item of it uniformly; returns the item's index in the
    // configuration's ItemList, or -1 when nothing could be drawn.
    virtual std::int32_t PickItem();

  private:
    void Populate();

    std::shared_ptr<CaseItemBase> selectedItem_;
};

}  // namespace Orvanth::CaseOpeningToolkit::Base
