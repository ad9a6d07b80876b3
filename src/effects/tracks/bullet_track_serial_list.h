#pragma once
// Runs trajectories one after another on the same bullet; its flight is over
// when the last one's is. Destroy returns every entry to its own pool.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "effects/tracks/bullet_track.h"
#include "effects/tracks/bullet_track_cache.h"
#include "engine/ref.h"

class BulletTrackSerialList final : public IBulletTrack {
public:
    static constexpr auto kCacheId = BulletTrackCache::CacheID::BulletTrackSerialList;
    using TrackPtr = std::shared_ptr<IBulletTrack>;
    using OnTraceStart = std::function<void(int32_t index)>;

    void InitWith(OnTraceStart onTraceStart);
    // Appends; a missing track, or one that holds this list, is refused with one error line.
    void AddTrack(TrackPtr track);

    bool CanRemove() override { return _nextTraceIdx >= int32_t(_traceList.size()); }
    void Start(Bullet* b, Effect* e) override;
    void Update(float dt) override;
    void Destroy() override;
    void TriggerEnter(engine::Collider*) override {}
    int32_t cacheId() const override { return int32_t(kCacheId); }

    int32_t count() const { return int32_t(_traceList.size()); }
    IBulletTrack* current() const { return _currentTrace.get(); }

private:
    void StartNext();
    // This list, or a list it runs, holds `track`.
    bool Holds(const IBulletTrack* track) const;

    std::vector<TrackPtr> _traceList;
    int32_t _nextTraceIdx = -1;
    TrackPtr _currentTrace;
    OnTraceStart _onTraceStart;
    engine::Ref<Bullet> _bullet;
    engine::Ref<Effect> _effect;
};
