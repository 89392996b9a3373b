#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"

// One pool: copies of a template made at start.
struct Pool {
    engine::Template poolTemplate;
    int poolSize = 0;
};

// Which pools to make, in set-up order.
struct PoolList {
    std::vector<Pool> pools;
};

// Ready-made inactive copies of often spawned objects, by template name. A
// caller pulls a copy by name, places and activates it, and pushes it back
// (deactivated) under the same name.
class Pooler : public engine::Component {
  public:
    std::shared_ptr<PoolList> poolList;
    std::map<std::string, std::deque<engine::Ref<engine::GameObject>>> poolDictionary;
    engine::Ref<engine::GameObject> poolContainer;
    engine::Ref<engine::GameObject> PoolExpansions;

    static Pooler* Instance;

    // The next copy from the queue, still inactive; nothing if there is no
    // such pool. An empty queue first grows by one copy.
    engine::GameObject* Pull(const std::string& name);
    // Puts obj at the end of the queue name (the caller deactivates it first).
    void Push(const std::string& name, engine::GameObject* obj);
    // Adds one new copy to the queue name.
    void ExpandQue(const std::string& name);
    // The template names, in pool list order.
    std::vector<std::string> GetQueNames() const;
    // Collects every active copy of the initial fill back into its queue.
    void PushAll();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

  private:
    engine::Ref<engine::GameObject> temp;
};
