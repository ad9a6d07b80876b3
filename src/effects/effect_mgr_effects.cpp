// The effect manager's effects: requests by path or configuration, instance
// generation from the pool or the template, placement, ending and preloading.
#include <cstdint>

#include "core/coroutine_helper.h"
#include "effects/effect.h"
#include "effects/effect_mgr.h"
#include "engine/game_object.h"
#include "loading/xloader.h"
#include "util/log.h"

namespace {

// Waits while another request loads the cache.
engine::Task<> WhileLoading(std::shared_ptr<EffectMgr::CacheBase> cache) {
    while (cache->loading) co_await engine::NextFrame();
}

}  // namespace

// Has the same three routes as a bullet request, but a ready cache is used even when its
// configuration is missing; _GenerateEffect deals with that case. The callback also runs on
// failure, with a null effect.
void EffectMgr::_DoGenerate(const std::string& effectPath, GenerateDone callback) {
    auto cache = _TryGetCache(_cacheList, effectPath);
    if (cache && !cache->loading) {
        Effect* effect = _GenerateEffect(effectPath, *cache);
        callback(cache.get(), effect);
        return;
    }
    if (cache) {
        _WaitForEffect(*cache, effectPath, std::move(callback));
        return;
    }
    CoroutineHelper::Run(_LoadEffect(effectPath, std::move(callback)));
}

// The instance is made when the request is answered, not when it is stored, so the limit of live
// effects is checked against the count at that later moment.
void EffectMgr::_WaitForEffect(XEffectCache& cache, const std::string& key, GenerateDone callback) {
    cache.waiting.push_back([c = &cache, key, callback = std::move(callback)] {
        Effect* effect = c->config ? Instance()._GenerateEffect(key, *c) : nullptr;
        callback(c, effect);
    });
}

// The parameters are taken by value because the coroutine goes on after its caller has returned.
engine::Task<> EffectMgr::_LoadEffect(std::string effectPath, GenerateDone callback) {
    auto cache = _TryGetCache(_cacheList, effectPath);
    if (!cache) {
        cache = std::make_shared<XEffectCache>();
        // Marked as loading before it is listed, so later requests for this path join its waiting
        // list and the configuration is loaded once.
        cache->loading = true;
        _AddEffectCache(effectPath, cache);
        // A failed load can leave config null while loading still becomes false; the waiting
        // requests then end with a null effect instead of hanging.
        engine::Coroutine load = XLoader::LoadAsync<EffectConfig>(effectPath, [cache](std::shared_ptr<EffectConfig> c) {
            cache->queue = std::make_unique<RingQueue<engine::Ref<Effect>>>();
            cache->config = std::move(c);
            cache->loading = false;
        });
        co_await load;
    }
    // A cache that was already in the list may still be loading for another request, so the task
    // waits frame by frame for the flag to clear.
    co_await WhileLoading(cache);
    Effect* effect = cache->config ? _GenerateEffect(effectPath, *cache) : nullptr;
    // The request that owns the load is answered before those that came after it.
    callback(cache.get(), effect);
    cache->AnswerWaiting();
}

void EffectMgr::_DoGenerate(const std::shared_ptr<EffectConfig>& config, GenerateDone callback) {
    if (!config) {
        callback(nullptr, nullptr);
        return;
    }
    // Caches made from a configuration are keyed by its name, in the same list as those keyed by
    // path. If a cache with that name exists, its own configuration is used, not the one passed
    // in.
    auto cache = _TryGetCache(_cacheList, config->GetName());
    if (cache && !cache->loading) {
        Effect* effect = _GenerateEffect(config->GetName(), *cache);
        callback(cache.get(), effect);
        return;
    }
    if (cache) {
        _WaitForEffect(*cache, config->GetName(), std::move(callback));
        return;
    }
    // The configuration is at hand: its cache is ready as soon as it is made.
    cache = std::make_shared<XEffectCache>();
    cache->queue = std::make_unique<RingQueue<engine::Ref<Effect>>>();
    cache->config = config;
    // The loading flag keeps its default of false, so requests made from now on are served at
    // once.
    _AddEffectCache(config->GetName(), cache);
    Effect* effect = _GenerateEffect(config->GetName(), *cache);
    callback(cache.get(), effect);
}

Effect* EffectMgr::_GenerateEffect(const std::string& key, XEffectCache& cache) {
    // The pool comes before the limit check, so a parked effect can be reused without asking
    // _CanEffectInstantial; only new instances are limited.
    if (cache.queue && !cache.queue->empty()) {
        Effect* effect = cache.queue->pop().get();
        // The dead entry has already been popped, so this request fails with null and the next one
        // tries the following entry.
        if (!effect || !effect->gameObject()) {
            util::LogError("THERE SOME BIG PROBLEM IN CACHE : {0}  has been destroyed but IN QUEUE!!!!", key);
            return nullptr;
        }
        effect->gameObject()->SetActive(true);
        _AddEffectMap(effect);
        return effect;
    }
    if (!cache.config) {
        util::LogError("The cache path : {0}  prefab is missing!!!!!!", key);
        // Dropping the cache lets a failed path be tried again. The first request loads and gets
        // null, the second finds no configuration, removes the cache and gets null, and the third
        // starts a new load. The caller's shared_ptr keeps the cache and its key alive until this
        // returns.
        _RemoveCache(_cacheList, &cache);
        return nullptr;
    }
    // Reaching the limit is an ordinary outcome: the caller gets null and no error is logged here.
    if (!_CanEffectInstantial(key)) return nullptr;
    return _MakeEffect(key, cache);
}

Effect* EffectMgr::_MakeEffect(const std::string& key, XEffectCache& cache) {
    const EffectConfig& config = *cache.config;
    const engine::Prefab* prefab = config.prefab.get();
    if (!prefab) {
        util::LogError("EffectConfig {0} effect prefab missing!", key);
        return nullptr;
    }
    auto go = prefab->Instantiate(nullptr);
    if (!go) {
        util::LogError("effect prefab must have XEffect Component. {0}", key);
        return nullptr;
    }
    go->SetName(config.GetName());
    Effect* effect = go->AddComponent<Effect>();  // records the template's pose before it moves
    if (!effect) {
        util::LogError("effect prefab must have XEffect Component. {0}", key);
        // The object already exists but is in neither the map nor a pool, so nothing else would
        // remove it.
        engine::Destroy(go.get());
        return nullptr;
    }
    // The new object waits at preparePos, by default 1000 units below the origin, until Initialize
    // places it.
    go->transform().SetPositionAndRotation(preparePos, glm::quat(1, 0, 0, 0));
    effect->audioConfig = config.audio.shared();
    // Must be set before _AddEffectMap, which counts the live effect under resPath; DestroyEffect
    // later uses the same value to find the pool and lower that count.
    effect->resPath = key;
    effect->unscaleTime = config.unscaleTime;
    effect->configSortingOrder = config.sortingOrder;
    effect->onlyFollowPosition = config.onlyFollowPosition;
    _AddEffectMap(effect);
    return effect;
}

void EffectMgr::_AddEffectMap(Effect* effect) {
    if (!effect) return;
    // Ids start at 1 and a reused effect gets a new one, so 0 can mean "not live" and an old id
    // does not reach a later use.
    effect->gid = _effectGlobalId++;
    _map.insert(effect->gid, engine::Ref<Effect>(effect));
    _AddEffectCount(effect->resPath);
}

// A ready cache answers within the call without building the deferred callback,
// so spawning in battle allocates nothing; otherwise the request waits for the load.
template <class Place>
void EffectMgr::_Generate(std::string_view key, const std::shared_ptr<EffectConfig>& config, Place place,
                          EffectCallback callback) {
    EffectMgr& self = Instance();
    if (auto cache = _TryGetCache(self._cacheList, key); cache && !cache->loading) {
        Effect* effect = self._GenerateEffect(cache->effectPath, *cache);
        // Placement comes before the callback, so the caller receives an effect that is already
        // initialized.
        if (effect) place(*effect, *cache);
        if (callback) callback(effect);
        return;
    }
    // The cache is dereferenced only when there is an effect; the one call that passes a null
    // cache passes a null effect as well.
    GenerateDone done = [place, callback = std::move(callback)](XEffectCache* cache, Effect* effect) {
        if (effect) place(*effect, *cache);
        if (callback) callback(effect);
    };
    // With a configuration at hand nothing needs loading; otherwise the key is copied, because the
    // view may not outlive a deferred request.
    if (config) self._DoGenerate(config, std::move(done));
    else
        self._DoGenerate(std::string(key), std::move(done));
}

void EffectMgr::Generate(engine::GameObject* parent, const glm::vec3& position, const glm::quat& rotation,
                         std::string_view effectPath, float time, EffectCallback callback) {
    // The parent may be destroyed while the effect loads, so it is held by a Ref and resolved only
    // when the effect is placed.
    engine::Ref<engine::GameObject> owner(parent);
    _Generate(effectPath, nullptr, [owner, position, rotation, time](Effect& effect, XEffectCache& cache) {
        effect.Initialize(owner.get(), position, rotation, cache.config->prefab.get(), time);
    }, std::move(callback));
}

void EffectMgr::Generate(engine::GameObject* parent, std::string_view effectPath, float time, EffectCallback callback) {
    engine::Ref<engine::GameObject> owner(parent);
    _Generate(effectPath, nullptr, [owner, time](Effect& effect, XEffectCache& cache) {
        effect.Initialize(owner.get(), cache.config->prefab.get(), time);
    }, std::move(callback));
}

void EffectMgr::Generate(engine::GameObject* parent, const std::shared_ptr<EffectConfig>& config,
                         EffectCallback callback) {
    // Checked first, because the key below is read from the configuration.
    if (!config) {
        if (callback) callback(nullptr);
        return;
    }
    engine::Ref<engine::GameObject> owner(parent);
    _Generate(config->GetName(), config, [owner](Effect& effect, XEffectCache& cache) {
        // This form has no time argument and passes 0, which plays the effect once.
        effect.Initialize(owner.get(), cache.config->prefab.get(), 0);
    }, std::move(callback));
}

// Ends an effect by parking it or, when its cache is gone, destroying the object. With destroyed
// true the object is left alone and only the id and the live count are released.
void EffectMgr::DestroyEffect(Effect* effect, bool destroyed) {
    if (!effect) return;
    // Already parked: a second end must not queue it twice.
    if (!destroyed && effect->gid == 0 && effect->gameObject() && !effect->gameObject()->activeSelf()) return;
    if (!destroyed) {
        XEffectCache* cache = FindEffectCache(effect->resPath);
        if (cache) {
            cache->createTime = Now();  // an end is a use: a busy cache is not idle
            cache->Queue().push(engine::Ref<Effect>(effect));
            _Park(*effect->gameObject());
        } else if (effect->gameObject()) {
            engine::Destroy(effect->gameObject());
        }
    }
    // The gid is cleared along with the map entry, so the count for the path drops once per use.
    // Parked effects are not counted: with two live and one ended, the count is 1.
    if (effect->gid >= 1) {
        _map.erase(effect->gid);
        effect->gid = 0;
        _RemoveEffectCount(effect->resPath);
    }
}

void EffectMgr::DestroyEffect(int32_t effectId) {
    // An id that has already ended finds no effect, so ending it again does nothing.
    if (Effect* effect = _map.get(effectId).get()) DestroyEffect(effect, false);
}

void EffectMgr::Destroy(int32_t effectId) { Instance().DestroyEffect(effectId); }

Effect* EffectMgr::GetEffect(int32_t id) { return Instance()._map.get(id).get(); }

void EffectMgr::PreloadEffectPrefabs(const std::vector<std::string>& resList, PreloadCallback callback) {
    CoroutineHelper::Run(_Preload(resList, _cacheList, &EffectMgr::_AddEffectCache, std::move(callback)));
}
