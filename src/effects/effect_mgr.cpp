// The effect manager's caches: lookup, insertion with eviction of the least
// recently used, idle trimming, the device class and clearing.
#include "effects/effect_mgr.h"

#include <algorithm>

#include "core/ghelper_system.h"
#include "core/run.h"
#include "effects/bullet.h"
#include "effects/effect.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "loading/xloader.h"

namespace {

// Pops until `keep` entries remain: with 10 parked and a keep of 8, two go. Entries whose instance
// no longer exists count towards the size too, and are simply dropped when popped.
template <class T>
void DestroyQueued(RingQueue<engine::Ref<T>>& queue, size_t keep) {
    while (queue.size() > keep) {
        engine::Ref<T> parked = queue.pop();
        if (T* instance = parked.get()) engine::Destroy(instance->gameObject());
    }
}

}  // namespace

void EffectMgr::CacheBase::Release() {
    loading = false;
    createTime = 0;
}

template <class Config, class Instance>
void EffectMgr::Cache<Config, Instance>::Release() {
    // The queue exists only after a load has completed, so a cache that is still waiting has
    // nothing to destroy. Parked instances are scene objects under objectContainer, hence the
    // explicit destruction before the queue is dropped.
    if (queue) {
        DestroyQueued(*queue, 0);
        queue.reset();
    }
    CacheBase::Release();
}

// Release is defined in this source file, so both cache types are instantiated here for the other
// files to link against.
template struct EffectMgr::Cache<EffectConfig, Effect>;
template struct EffectMgr::Cache<BulletConfig, Bullet>;

EffectMgr& EffectMgr::Instance() { return core::ClaimedForRun<EffectMgr, &EffectMgr::ClearCache>(); }

float EffectMgr::Now() { return engine::Time::time(); }

// Sets three limits per kind. The cache count bounds the list in _AddCache, the queue count is how
// many parked instances a trim leaves in each cache, and the threshold is how long a cache must go
// unused before it is trimmed.
void EffectMgr::InitialCacheStrategy() {
    const bool low = GHelperSystem::IsLowMemoryDevice();
    _maxEffectCacheCount = low ? 15 : 64;
    _maxEffectQueueCount = low ? 4 : 8;
    _effectQueueTimeThreshold = low ? 8.0f : 20.0f;
    _maxBulletCacheCount = low ? 6 : 15;
    _maxBullectQueueCount = low ? 2 : 4;
    _bulletQueueTimeThreshold = low ? 8.0f : 20.0f;
}

template <class C>
std::shared_ptr<C> EffectMgr::_TryGetCache(const std::vector<std::shared_ptr<C>>& list, std::string_view path) {
    for (const auto& cache : list) {
        if (cache->effectPath == path) {
            // A hit counts as a use: the fresh stamp postpones both trimming and eviction.
            cache->createTime = Now();
            return cache;
        }
    }
    return nullptr;
}

// Does not look for an existing entry with the same path. Callers must check first, as _Preload
// does with _TryGetCache, or the list would hold two caches for one path.
template <class C>
void EffectMgr::_AddCache(std::vector<std::shared_ptr<C>>& list, int32_t maxCacheCount, const std::string& path,
                          const std::shared_ptr<C>& cache) {
    cache->effectPath = path;
    cache->createTime = Now();
    // The empty test admits a first cache even when the limit is 0, and guarantees that front()
    // below has an element.
    if (static_cast<int32_t>(list.size()) < maxCacheCount || list.empty()) {
        list.push_back(cache);
        return;
    }
    // Least recently used first; uses less than a second apart count as equal.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return static_cast<int32_t>(a->createTime - b->createTime) < 0;
    });
    // The evicted cache destroys its parked instances before the new one takes its slot, so the
    // list keeps its length.
    list.front()->Release();
    list.front() = cache;
}

// Matches by identity and not by path, so a newer cache under the same path is left in place.
// Removal does not destroy parked instances; that is the job of Release.
template <class C>
void EffectMgr::_RemoveCache(std::vector<std::shared_ptr<C>>& list, const C* cache) {
    auto it = std::find_if(list.begin(), list.end(), [cache](const auto& c) { return c.get() == cache; });
    if (it != list.end()) list.erase(it);
}

// Example with the larger effect limits: a cache last used 25 seconds ago with 11 parked instances
// is past the 20 second threshold, so 3 are destroyed and 8 stay. The clamp to 0 matters because a
// negative limit cast to size_t would become huge and disable trimming.
template <class C>
void EffectMgr::_TrimIdle(std::vector<std::shared_ptr<C>>& list, float threshold, int32_t maxQueue) {
    const float now = Now();
    for (const auto& cache : list)
        if (now - cache->createTime > threshold && cache->queue)
            DestroyQueued(*cache->queue, static_cast<size_t>(std::max(maxQueue, 0)));
}

void EffectMgr::_AddEffectCache(const std::string& path, const std::shared_ptr<XEffectCache>& cache) {
    _AddCache(_cacheList, _maxEffectCacheCount, path, cache);
    // Insertion is the moment when the other caches are checked for idleness. The new one was
    // stamped just before, so it does not count as idle.
    _ReleaseAllEffectQueueInCacheByTimeThreshold();
}

void EffectMgr::_AddBulletCache(const std::string& path, const std::shared_ptr<BulletCache>& cache) {
    _AddCache(_bulletCacheList, _maxBulletCacheCount, path, cache);
    _ReleaseAllBulletQueueInCacheByTimeThreshold();
}

void EffectMgr::_ReleaseAllEffectQueueInCacheByTimeThreshold() {
    _TrimIdle(_cacheList, _effectQueueTimeThreshold, _maxEffectQueueCount);
}

void EffectMgr::_ReleaseAllBulletQueueInCacheByTimeThreshold() {
    _TrimIdle(_bulletCacheList, _bulletQueueTimeThreshold, _maxBullectQueueCount);
}

// Returns true when nothing had to go and false when instances were destroyed. An age exactly
// equal to the threshold still counts as recent.
bool EffectMgr::_CheckReleaseQueueInCacheByTimeThreshold(XEffectCache& cache, float timeThreshold) {
    const size_t keep = static_cast<size_t>(std::max(_maxEffectQueueCount, 0));
    if (Now() - cache.createTime <= timeThreshold || !cache.queue || cache.queue->size() <= keep) return true;
    DestroyQueued(*cache.queue, keep);
    return false;
}

bool EffectMgr::_CheckReleaseQueueInCacheByTimeThreshold(XEffectCache& cache) {
    return _CheckReleaseQueueInCacheByTimeThreshold(cache, _effectQueueTimeThreshold);
}

// Unlike _TryGetCache this leaves createTime alone, so merely looking does not keep a cache from
// being trimmed or evicted. The raw pointer does not keep the cache alive.
EffectMgr::XEffectCache* EffectMgr::FindEffectCache(const std::string& path) const {
    for (const auto& c : _cacheList)
        if (c->effectPath == path) return c.get();
    return nullptr;
}

EffectMgr::BulletCache* EffectMgr::FindBulletCache(const std::string& path) const {
    for (const auto& c : _bulletCacheList)
        if (c->effectPath == path) return c.get();
    return nullptr;
}

void EffectMgr::ClearCache() {
    // Walks backwards so that a child leaving the container cannot shift the indices still to be
    // visited. Parked instances are children of this container, which is why the queues are not
    // emptied one by one.
    if (engine::Transform* container = objectContainer.get())
        for (int32_t i = container->childCount() - 1; i >= 0; --i) engine::Destroy(container->GetChild(i)->gameObject());
    _cacheList.clear();
    _bulletCacheList.clear();
    _map.clear();
    _bulletMap.clear();
    // The limits in _maxEffectCountDic are kept; just the running counts start over.
    _currentEffectCountDic.clear();
}

// Drops the parked instances but keeps the caches, their configurations and the empty queues, so
// later instances can be made without loading again.
void EffectMgr::ClearQueueInCache() {
    for (const auto& cache : _cacheList)
        if (cache->queue) DestroyQueued(*cache->queue, 0);
    for (const auto& cache : _bulletCacheList)
        if (cache->queue) DestroyQueued(*cache->queue, 0);
    _currentEffectCountDic.clear();
}

void EffectMgr::SetMaxEffectCount(const std::string& effectPath, int32_t maxCount) {
    _maxEffectCountDic[effectPath] = maxCount;
}

void EffectMgr::_AddEffectCount(const std::string& path) {
    // Paths without a limit are not counted, so instances made before SetMaxEffectCount is called
    // for their path are missing from the count.
    if (!_maxEffectCountDic.contains(path)) return;
    ++_currentEffectCountDic[path];
}

void EffectMgr::_RemoveEffectCount(const std::string& path) {
    auto it = _currentEffectCountDic.find(path);
    // Stops at zero, since instances that outlive a reset of the counts may still be removed
    // afterwards.
    if (it != _currentEffectCountDic.end() && it->second > 0) --it->second;
}

bool EffectMgr::_CanEffectInstantial(const std::string& path) const {
    auto current = _currentEffectCountDic.find(path);
    if (current == _currentEffectCountDic.end()) return true;
    auto limit = _maxEffectCountDic.find(path);
    // With a limit of 3, a count of 2 allows one more instance and a count of 3 refuses.
    return limit != _maxEffectCountDic.end() && current->second < limit->second;
}

void EffectMgr::_Park(engine::GameObject& go) {
    // Passing false keeps the local pose values instead of the world pose. Effect::Initialize sets
    // the pose anew when an instance is used again.
    go.transform().SetParent(objectContainer.get(), false);
    go.SetActive(false);
}

// The cache helpers serve both lists, from the effect and the bullet files.
template std::shared_ptr<EffectMgr::XEffectCache> EffectMgr::_TryGetCache(
    const std::vector<std::shared_ptr<XEffectCache>>&, std::string_view);
template std::shared_ptr<EffectMgr::BulletCache> EffectMgr::_TryGetCache(
    const std::vector<std::shared_ptr<BulletCache>>&, std::string_view);
template void EffectMgr::_RemoveCache(std::vector<std::shared_ptr<XEffectCache>>&, const XEffectCache*);
template void EffectMgr::_RemoveCache(std::vector<std::shared_ptr<BulletCache>>&, const BulletCache*);

// Makes or finds a cache per path, loads the configurations in one batch, then fills the caches
// and answers whoever waited on them. resList is taken by value because the coroutine outlives the
// call, while `list` is a reference and must exist until the task ends.
template <class C>
engine::Task<> EffectMgr::_Preload(std::vector<std::string> resList, std::vector<std::shared_ptr<C>>& list,
                                   void (EffectMgr::*addCache)(const std::string&, const std::shared_ptr<C>&),
                                   PreloadCallback callback) {
    using Config = typename decltype(C::config)::element_type;
    using Queue = typename decltype(C::queue)::element_type;
    std::vector<std::string> loadList;
    for (const auto& path : resList) {
        auto cache = _TryGetCache(list, path);
        if (!cache) {
            cache = std::make_shared<C>();
            (this->*addCache)(path, cache);
        }
        // A path already under way is not requested twice: {a, b, a} loads a and b once each. A
        // cache that finished loading earlier is requested again, hence the comparison of
        // configurations below.
        if (cache->loading) continue;
        cache->loading = true;
        loadList.push_back(path);
    }
    // Shared: the loader may answer after this task was stopped.
    auto results = std::make_shared<std::vector<XLoader::Object>>();
    engine::Coroutine load = XLoader::LoadMultiAsync(loadList, [results](std::vector<XLoader::Object> r) { *results = std::move(r); });
    co_await load;
    // Results are matched to paths by position, so both sizes bound the loop in case fewer answers
    // arrive.
    for (size_t i = 0; i < results->size() && i < loadList.size(); ++i) {
        // Looked up again because the cache may have been evicted or cleared during the wait; its
        // result is then skipped.
        auto cache = _TryGetCache(list, loadList[i]);
        if (!cache) continue;
        auto config = engine::AssetCast<Config>((*results)[i]);
        // Instances parked from the same configuration stay usable; those of a replaced one go.
        if (cache->queue && config != cache->config) DestroyQueued(*cache->queue, 0);
        if (!cache->queue) cache->queue = std::make_unique<Queue>();
        cache->config = std::move(config);
        // Queue, configuration and flag are all settled before the waiting requests are answered,
        // so they find the cache ready.
        cache->loading = false;
        cache->AnswerWaiting();
    }
    if (callback) callback(true);
}
template engine::Task<> EffectMgr::_Preload(std::vector<std::string>, std::vector<std::shared_ptr<XEffectCache>>&,
                                            void (EffectMgr::*)(const std::string&,
                                                                const std::shared_ptr<XEffectCache>&),
                                            PreloadCallback);
template engine::Task<> EffectMgr::_Preload(std::vector<std::string>, std::vector<std::shared_ptr<BulletCache>>&,
                                            void (EffectMgr::*)(const std::string&,
                                                                const std::shared_ptr<BulletCache>&),
                                            PreloadCallback);
