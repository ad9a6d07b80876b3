// The effect manager's bullets: requests, generation from the pool or a bare
// object, launch, ending, and the incoming-bullet test.
#include <cstdint>

#include "core/coroutine_helper.h"
#include "effects/bullet.h"
#include "effects/effect_mgr.h"
#include "engine/game_object.h"
#include "engine/physics/physics.h"
#include "loading/xloader.h"
#include "util/log.h"

namespace {

// Every bit is set except bit 13, so the ray in HasHittedBulletInRange ignores colliders on layer
// 13 and tests all other layers.
constexpr int32_t kIncomingTestLayers = ~(1 << 13);

}  // namespace

// A request takes one of three routes: a ready cache launches within this call, a loading cache
// stores the request for later, and a path without a cache starts the task that loads it.
void EffectMgr::GenerateBullet(std::string_view path, engine::Transform* owner, const glm::vec3& position,
                               TrackPtr track, int32_t bulletId, BulletCallback loadDone) {
    EffectMgr& self = Instance();
    // A ready cache serves within the call, as the frame task's first step would,
    // without the task (spawning in battle allocates nothing).
    if (auto cache = _TryGetCache(self._bulletCacheList, path); cache && !cache->loading) {
        // The cache's own effectPath serves as the key, since it is already a std::string and the
        // view need not be copied. A cache whose load gave no configuration yields a null bullet,
        // which _LaunchBullet ignores.
        Bullet* bullet = cache->config ? self._GenerateBullet(cache->effectPath, *cache) : nullptr;
        self._LaunchBullet(bullet, owner, position, track, bulletId, loadDone);
        return;
    }
    // The load may last several frames, so the owner is held by a Ref and looked up again at
    // launch; position and track are captured by value for the same reason.
    engine::Ref<engine::Transform> ownerRef(owner);
    BulletCallback launch = [ownerRef, position, track, bulletId, loadDone](Bullet* bullet) {
        Instance()._LaunchBullet(bullet, ownerRef.get(), position, track, bulletId, loadDone);
    };
    if (auto cache = _TryGetCache(self._bulletCacheList, path)) {  // loading: answered after the first request
        // The request is stored inside the cache it refers to, so it keeps a plain pointer: a
        // shared_ptr here would make the cache own itself until it is answered.
        cache->waiting.push_back([c = cache.get(), launch = std::move(launch)] {
            launch(c->config ? Instance()._GenerateBullet(c->effectPath, *c) : nullptr);
        });
        return;
    }
    // The task outlives this call, so the path view is copied into a string that the coroutine
    // owns.
    CoroutineHelper::Run(self._GetBullet(std::string(path), std::move(launch)));
}

void EffectMgr::_LaunchBullet(Bullet* bullet, engine::Transform* owner, const glm::vec3& position,
                              const TrackPtr& track, int32_t bulletId, const BulletCallback& loadDone) {
    // Without a bullet nothing is launched and loadDone is not called, unlike effect requests,
    // whose callback also receives null.
    if (!bullet) return;
    // The pose is set before Launch, so a reused bullet does not start from where its last use
    // left it. The quaternion has w = 1 first, which means no rotation.
    bullet->transform()->SetPositionAndRotation(position, glm::quat(1, 0, 0, 0));
    bullet->bulletId = bulletId;
    bullet->Launch(owner, track);
    if (loadDone) loadDone(bullet);
}

engine::Task<> EffectMgr::_GetBullet(std::string bulletPath, BulletCallback callback) {
    auto cache = _TryGetCache(_bulletCacheList, bulletPath);
    if (!cache) {
        cache = std::make_shared<BulletCache>();
        // The flag is set before the cache enters the list, so a request that comes during the
        // load finds it and waits instead of loading the same path again.
        cache->loading = true;
        _AddBulletCache(bulletPath, cache);
        // The lambda shares ownership of the cache, which therefore outlives the load even if it
        // leaves the list. The loading flag is cleared last, after pool and configuration are in
        // place.
        engine::Coroutine load = XLoader::LoadAsync<BulletConfig>(bulletPath, [cache](std::shared_ptr<BulletConfig> c) {
            cache->queue = std::make_unique<RingQueue<engine::Ref<Bullet>>>();
            cache->config = std::move(c);
            cache->loading = false;
        });
        co_await load;
    }
    while (cache->loading) co_await engine::NextFrame();
    Bullet* bullet = cache->config ? _GenerateBullet(bulletPath, *cache) : nullptr;
    // The request that started the load is answered first, then the stored ones. If A starts it
    // and B and C come meanwhile, the order is A, B, C.
    callback(bullet);
    cache->AnswerWaiting();
}

Bullet* EffectMgr::_GenerateBullet(const std::string& bulletPath, BulletCache& cache) {
    Bullet* bullet = nullptr;
    // Dead entries are dropped until a live bullet turns up: with two destroyed bullets ahead of a
    // live one, three are popped and the third is used. An empty or absent pool leads to a new
    // object below.
    while (cache.queue && !cache.queue->empty() && !bullet) {
        bullet = cache.queue->pop().get();  // one destroyed meanwhile is passed over
        if (bullet) bullet->gameObject()->SetActive(true);
    }
    if (!bullet) {
        if (!cache.config) {
            util::LogError("The cache path : {0}  prefab is missing!!!!", bulletPath);
            _RemoveCache(_bulletCacheList, &cache);
            return nullptr;
        }
        auto go = engine::GameObject::Create(cache.config->GetName(), nullptr);
        bullet = go->AddComponent<Bullet>();
        if (!bullet) {
            util::LogError("effect prefab must have Bullet Component. {0}", bulletPath);
            return nullptr;
        }
        // Only a new bullet is set up here; one from the pool keeps the configuration it was made
        // with.
        bullet->InitWithCfg(cache.config);
        // DestroyBullet finds the pool to return to through resPath, so it must equal the cache's
        // key.
        bullet->resPath = bulletPath;
    }
    _AddBulletMap(bullet);
    return bullet;
}

void EffectMgr::_AddBulletMap(Bullet* bullet) {
    if (!bullet) return;
    // Each launch takes a fresh id, even for a reused bullet, so an id kept from an earlier flight
    // does not reach the new one. The counter is shared with effects: after bullets 1 and 2, an
    // effect gets 3.
    bullet->gid = _effectGlobalId++;
    _bulletMap.insert(bullet->gid, engine::Ref<Bullet>(bullet));
}

void EffectMgr::DestroyBullet(Bullet* bullet, bool destroyed) {
    if (!bullet) return;
    // Already parked: a second end must not queue it twice.
    if (!destroyed && bullet->gid == 0 && bullet->gameObject() && !bullet->gameObject()->activeSelf()) return;
    if (!destroyed) {
        // A bullet whose cache is gone has no pool to return to, so its object is destroyed
        // instead. When destroyed is true this whole step is skipped and only the id is withdrawn.
        if (BulletCache* cache = FindBulletCache(bullet->resPath)) {
            cache->createTime = Now();  // an end is a use: a busy cache is not idle
            cache->Queue().push(engine::Ref<Bullet>(bullet));
            _Park(*bullet->gameObject());
        } else if (bullet->gameObject()) {
            engine::Destroy(bullet->gameObject());
        }
    }
    if (bullet->gid > 0) {
        _bulletMap.erase(bullet->gid);
        // A gid of 0 on an inactive object is how the check at the top recognises a parked bullet.
        bullet->gid = 0;
    }
}

void EffectMgr::DestroyBulletById(int32_t id) {
    if (Bullet* bullet = _bulletMap.get(id).get()) DestroyBullet(bullet, false);
}

void EffectMgr::DestroyBullet(int32_t id) { Instance().DestroyBulletById(id); }

Bullet* EffectMgr::GetBullet(int32_t id) { return Instance()._bulletMap.get(id).get(); }

void EffectMgr::DestroyAllBullet() {
    EffectMgr& self = Instance();
    // Entries stay in the map during the walk and are cleared together afterwards, so the map does
    // not change while it is being iterated. References to dead bullets go with that clear.
    self._bulletMap.each([&self](int32_t, const engine::Ref<Bullet>& ref) {
        Bullet* bullet = ref.get();
        if (!bullet) return;
        if (BulletCache* cache = self.FindBulletCache(bullet->resPath)) {
            cache->createTime = Now();
            cache->Queue().push(ref);
            self._Park(*bullet->gameObject());
        } else {
            engine::Destroy(bullet->gameObject());
        }
        bullet->gid = 0;
    });
    self._bulletMap.clear();
}

bool EffectMgr::HasHittedBulletInRange(engine::GameObject* go, engine::Transform* target, float range, float limit) {
    if (!target) return false;
    const glm::vec3 t = target->position();
    const engine::Transform* self = go ? &go->transform() : nullptr;
    bool found = false;
    Instance()._bulletMap.each([&](int32_t, const engine::Ref<Bullet>& ref) {
        Bullet* bullet = ref.get();
        // The walk has no early exit, so once a bullet has been found the remaining ones return
        // here before the costly ray test.
        if (found || !bullet || bullet->IsFlyOver() || bullet->GetOwner() == self) return;
        const glm::vec3 o = bullet->transform()->position();
        const float d = glm::length(t - o);
        // Both bounds are inclusive: with limit 2 and range 10, bullets at distances 2 and 10
        // count, those at 1.9 and 10.1 do not.
        if (d < limit || d > range) return;
        engine::RaycastHit hit;
        // The ray follows the bullet's heading, not the line to the target, and is a fifth longer
        // than the distance: at 10 units it reaches 12. The hit must be the target's own
        // transform, so a hit on a wall or on a child object's transform does not count.
        if (engine::Physics::Raycast(o, bullet->transform()->forward(), &hit, d * 1.2f, kIncomingTestLayers) &&
            hit.transform() == target)
            found = true;
    });
    return found;
}

void EffectMgr::PreloadBulletPrefabs(const std::vector<std::string>& resList, PreloadCallback callback) {
    CoroutineHelper::Run(_Preload(resList, _bulletCacheList, &EffectMgr::_AddBulletCache, std::move(callback)));
}
