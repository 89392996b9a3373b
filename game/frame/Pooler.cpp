/*
 * Keeps queues of inactive copies keyed by template name, so that a spawn can take a finished copy
 * instead of making one. OnCreate lets one pooler survive scene loads, and OnFirstFrame fills the
 * queues, so a Pull before that finds no pool. Pull takes from the front and Push returns to the
 * back. A copy's own name must stay equal to its queue's name, because PushAll finds the queue by
 * it.
 */
#include "game/frame/Pooler.h"

#include "engine/core/World.h"

Pooler* Pooler::Instance = nullptr;

void Pooler::OnCreate() {
    if (Instance == nullptr) {
        Instance = this;
    } else if (Instance != this) {
        engine::Destroy(&gameObject());
        return;
    }
    engine::DontDestroyOnLoad(&gameObject());
}

void Pooler::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void Pooler::OnFirstFrame() {
    poolDictionary.clear();
    if (!poolList) return;
    for (const Pool& pool : poolList->pools) {
        std::deque<engine::Ref<engine::GameObject>> queue;
        // PushAll walks two levels, container to holder to copy, so the copies must stay direct
        // children of this holder.
        engine::GameObject* holder = world().CreateObject(pool.poolTemplate.name);
        if (poolContainer) holder->transform().SetParent(&poolContainer->transform(), true);
        for (int i = 0; i < pool.poolSize; ++i) {
            engine::GameObject* copy = engine::Instantiate(pool.poolTemplate);
            copy->SetName(pool.poolTemplate.name);
            copy->transform().SetParent(&holder->transform(), true);
            copy->SetActive(false);
            queue.emplace_back(copy);
        }
        poolDictionary[pool.poolTemplate.name] = std::move(queue);
    }
}

engine::GameObject* Pooler::Pull(const std::string& name) {
    auto it = poolDictionary.find(name);
    if (it == poolDictionary.end()) return nullptr;
    // The iterator survives the call, since ExpandQue appends under a key the map already has. The
    // queue stays empty only if the pool list is unset or lacks the name.
    if (it->second.empty()) ExpandQue(name);
    if (it->second.empty()) return nullptr;
    engine::Ref<engine::GameObject> obj = it->second.front();
    it->second.pop_front();
    return obj.Get();
}

void Pooler::Push(const std::string& name, engine::GameObject* obj) {
    auto it = poolDictionary.find(name);
    if (it == poolDictionary.end()) return;
    it->second.emplace_back(obj);
}

void Pooler::ExpandQue(const std::string& name) {
    if (!poolList) return;
    for (const Pool& pool : poolList->pools) {
        if (pool.poolTemplate.name != name) continue;
        engine::GameObject* copy = engine::Instantiate(pool.poolTemplate);
        copy->SetName(pool.poolTemplate.name);
        // Extra copies do not go under the pool's holder, where PushAll looks, so their users must
        // Push them back.
        if (PoolExpansions) copy->transform().SetParent(&PoolExpansions->transform(), true);
        copy->SetActive(false);
        poolDictionary[name].emplace_back(copy);
        return;
    }
}

std::vector<std::string> Pooler::GetQueNames() const {
    std::vector<std::string> names;
    if (!poolList) return names;
    for (const Pool& pool : poolList->pools)
        names.push_back(pool.poolTemplate.name);
    return names;
}

void Pooler::PushAll() {
    if (!poolContainer) return;
    const auto holders = poolContainer->transform().children();
    for (engine::Transform* holder : holders) {
        const auto copies = holder->children();
        for (engine::Transform* child : copies) {
            engine::GameObject& obj = child->gameObject();
            // An inactive copy counts as queued already; queueing it twice would hand one object
            // to two callers.
            if (!obj.activeSelf()) continue;
            temp.Reset(&obj);
            obj.SetActive(false);
            auto it = poolDictionary.find(obj.name());
            if (it != poolDictionary.end()) it->second.emplace_back(temp);
        }
    }
}
