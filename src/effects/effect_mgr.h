#pragma once
// The single owner of every effect and bullet the game spawns: per-path caches
// of configurations loaded through XLoader, first-in first-out pools of parked
// instances under objectContainer, one id counter for effects and bullets,
// bounded cache counts and pool sizes, per-path limits of live effects and idle
// trimming. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "effects/effect_config.h"
#include "effects/id_map.h"
#include "effects/ring_queue.h"
#include "engine/ref.h"
#include "engine/services.h"
#include "engine/task.h"
#include "engine/transform.h"

class Bullet;
class Effect;
class IBulletTrack;

class EffectMgr final {
public:
    struct CacheBase {
        virtual ~CacheBase() = default;
        std::string effectPath;
        bool loading = false;
        float createTime = 0;  // game time of the last use
        // Requests that came while the first one loads: answered after it, in the
        // order they came, by the task that loads.
        std::vector<std::function<void()>> waiting;
        void AnswerWaiting() {
            auto answers = std::move(waiting);
            waiting.clear();
            for (auto& answer : answers) answer();
        }
        virtual void Release();
    };
    template <class Config, class Instance>
    struct Cache : CacheBase {
        // Null until the load has answered, so loading has to be checked before a null is taken to
        // mean that there is no configuration.
        std::shared_ptr<Config> config;
        // The entries do not keep their instances alive. One destroyed while parked reads as null,
        // so whoever pops must check it.
        std::unique_ptr<RingQueue<engine::Ref<Instance>>> queue;
        void Release() override;
        // Makes the pool on demand, so an instance can be parked even when the cache has none, for
        // example after Release.
        RingQueue<engine::Ref<Instance>>& Queue() {
            if (!queue) queue = std::make_unique<RingQueue<engine::Ref<Instance>>>();
            return *queue;
        }
    };
    using XEffectCache = Cache<EffectConfig, Effect>;
    using BulletCache = Cache<BulletConfig, Bullet>;

    using EffectCallback = std::function<void(Effect*)>;
    using BulletCallback = std::function<void(Bullet*)>;
    using PreloadCallback = std::function<void(bool)>;
    using TrackPtr = std::shared_ptr<IBulletTrack>;

    // The process keeps the manager (its limits and ids); its caches, pools and
    // live maps go when the run ends.
    static EffectMgr& Instance();

    glm::vec3 preparePos{0, -1000, 0};
    // Parent of the parked instances. ClearCache destroys all its children, so nothing that should
    // survive may be placed under it.
    engine::Ref<engine::Transform> objectContainer;

    // Overwrites the six limits below according to the device's memory class, so values set by
    // hand must be assigned after it.
    void InitialCacheStrategy();
    void PreloadEffectPrefabs(const std::vector<std::string>& resList, PreloadCallback callback);
    void PreloadBulletPrefabs(const std::vector<std::string>& resList, PreloadCallback callback);

    // Paths are views: a ready cache answers without copying them (spawning allocates nothing).
    static void Generate(engine::GameObject* parent, const glm::vec3& position, const glm::quat& rotation,
                         std::string_view effectPath, float time, EffectCallback callback);
    static void Generate(engine::GameObject* parent, std::string_view effectPath, float time, EffectCallback callback);
    static void Generate(engine::GameObject* parent, const std::shared_ptr<EffectConfig>& config,
                         EffectCallback callback);
    static void Destroy(int32_t effectId);
    static Effect* GetEffect(int32_t id);
    void SetMaxEffectCount(const std::string& effectPath, int32_t maxCount);

    static void GenerateBullet(std::string_view path, engine::Transform* owner, const glm::vec3& position,
                               TrackPtr track, int32_t bulletId, BulletCallback loadDone);
    static Bullet* GetBullet(int32_t id);
    static void DestroyBullet(int32_t id);
    static void DestroyAllBullet();
    static bool HasHittedBulletInRange(engine::GameObject* go, engine::Transform* target, float range, float limit);

    // Forgets configurations, ids and live counts as well, so the next request for a path loads it
    // anew.
    void ClearCache();
    // Milder than ClearCache: only parked instances go, while loaded configurations and registered
    // ids stay.
    void ClearQueueInCache();

    void DestroyEffect(Effect* effect, bool destroyed);
    void DestroyEffect(int32_t effectId);
    // Pass destroyed as true when the object is already being destroyed: then only its id is
    // removed. With false the object is parked, or destroyed if its path has no cache.
    void DestroyBullet(Bullet* bullet, bool destroyed);
    void DestroyBulletById(int32_t id);

    // ---- what tests and tools read ----------------------------------------------
    int32_t nextId() const { return _effectGlobalId; }
    size_t liveEffectCount() const { return _map.size(); }
    size_t liveBulletCount() const { return _bulletMap.size(); }
    const std::vector<std::shared_ptr<XEffectCache>>& effectCaches() const { return _cacheList; }
    const std::vector<std::shared_ptr<BulletCache>>& bulletCaches() const { return _bulletCacheList; }
    XEffectCache* FindEffectCache(const std::string& path) const;
    BulletCache* FindBulletCache(const std::string& path) const;

    // Counts distinct paths, not instances. This and the next five values apply until
    // InitialCacheStrategy replaces them.
    int32_t _maxEffectCacheCount = 20;
    int32_t _maxEffectQueueCount = 4;
    // Game seconds without use after which a pool may be trimmed.
    float _effectQueueTimeThreshold = 40;
    int32_t _maxBulletCacheCount = 10;
    // Not enforced when a bullet is parked: a busy pool can grow beyond it and is cut back only
    // when trimming finds the path idle.
    int32_t _maxBullectQueueCount = 4;
    float _bulletQueueTimeThreshold = 40;

    // ---- internal steps, public for the frame tasks and tests ------------------------
    using GenerateDone = std::function<void(XEffectCache*, Effect*)>;
    void _DoGenerate(const std::string& effectPath, GenerateDone callback);
    void _DoGenerate(const std::shared_ptr<EffectConfig>& config, GenerateDone callback);
    Effect* _GenerateEffect(const std::string& key, XEffectCache& cache);
    bool _CheckReleaseQueueInCacheByTimeThreshold(XEffectCache& cache, float timeThreshold);
    bool _CheckReleaseQueueInCacheByTimeThreshold(XEffectCache& cache);
    bool _CanEffectInstantial(const std::string& path) const;

private:
    friend engine::Services;
    // Private, so Instance and ResetForTests are the places where a manager comes from.
    EffectMgr() = default;

    template <class Place>
    static void _Generate(std::string_view key, const std::shared_ptr<EffectConfig>& config, Place place,
                          EffectCallback callback);
    template <class C>
    static std::shared_ptr<C> _TryGetCache(const std::vector<std::shared_ptr<C>>& list, std::string_view path);
    template <class C>
    static void _AddCache(std::vector<std::shared_ptr<C>>& list, int32_t maxCacheCount, const std::string& path,
                          const std::shared_ptr<C>& cache);
    template <class C>
    static void _RemoveCache(std::vector<std::shared_ptr<C>>& list, const C* cache);
    template <class C>
    static void _TrimIdle(std::vector<std::shared_ptr<C>>& list, float threshold, int32_t maxQueue);

    void _AddEffectCache(const std::string& path, const std::shared_ptr<XEffectCache>& cache);
    void _AddBulletCache(const std::string& path, const std::shared_ptr<BulletCache>& cache);
    void _ReleaseAllEffectQueueInCacheByTimeThreshold();
    void _ReleaseAllBulletQueueInCacheByTimeThreshold();

    engine::Task<> _LoadEffect(std::string effectPath, GenerateDone callback);
    // A request for a cache that is loading: answered once the request that loads it is.
    void _WaitForEffect(XEffectCache& cache, const std::string& key, GenerateDone callback);
    engine::Task<> _GetBullet(std::string bulletPath, BulletCallback callback);
    // Loads the configurations of the paths whose caches are not loading yet
    // (making the caches that are missing) and gives each cache its pool.
    template <class C>
    engine::Task<> _Preload(std::vector<std::string> resList, std::vector<std::shared_ptr<C>>& list,
                            void (EffectMgr::*addCache)(const std::string&, const std::shared_ptr<C>&),
                            PreloadCallback callback);
    Effect* _MakeEffect(const std::string& key, XEffectCache& cache);
    Bullet* _GenerateBullet(const std::string& bulletPath, BulletCache& cache);
    void _LaunchBullet(Bullet* bullet, engine::Transform* owner, const glm::vec3& position, const TrackPtr& track,
                       int32_t bulletId, const BulletCallback& loadDone);
    void _AddEffectMap(Effect* effect);
    void _AddBulletMap(Bullet* bullet);
    void _AddEffectCount(const std::string& path);
    void _RemoveEffectCount(const std::string& path);
    void _Park(engine::GameObject& go);
    static float Now();

    // Starts at 1, which leaves 0 to mean unregistered. ClearCache does not reset it, so an old id
    // cannot come to name a newer instance.
    int32_t _effectGlobalId = 1;
    // Shared pointers let a running task keep a cache that was evicted meanwhile. Eviction sorts
    // the list, so positions must not be remembered.
    std::vector<std::shared_ptr<XEffectCache>> _cacheList;
    IdMap<engine::Ref<Effect>> _map;
    std::vector<std::shared_ptr<BulletCache>> _bulletCacheList;
    // The references do not own the bullets, so an entry can outlive its object and then reads as
    // null.
    IdMap<engine::Ref<Bullet>> _bulletMap;
    std::unordered_map<std::string, int32_t> _maxEffectCountDic;
    // Holds entries only for paths that have a limit, and is emptied by both clearing functions
    // while the limits stay.
    std::unordered_map<std::string, int32_t> _currentEffectCountDic;
};
