#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

// The information panel over the case screen (what the cases hold and how often they open).
class UICaseInfoPanel : public engine::Component {
  public:
    void OpenThis() { gameObject().SetActive(true); }
    void CloseThis() { gameObject().SetActive(false); }
};
