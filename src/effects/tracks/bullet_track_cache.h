#pragma once
// The trajectory pool: one last-in first-out stack per kind, so launching a
// bullet allocates nothing once the stacks are warm. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "effects/tracks/bullet_track.h"

class BulletTrackCache final {
public:
    enum class CacheID : int32_t {
        BulletTrackLuaDelegate = 0,
        BulletTrackKeepTail = 1,
        BulletTrackSerialList = 2,
        BulletTrackLineLinkToTarget = 3,
        BulletTrackParbolaNoLock = 4,
        BulletTrackFlyToTarget = 5,
        BulletTrackAimToPoint = 6,
        BulletTrackAimToPointParbola = 7,
        BulletTrackAimToPointCurve = 8,
    };
    static constexpr int32_t kKindCount = 9;
    using TrackPtr = std::shared_ptr<IBulletTrack>;

    // The process keeps the pool; its objects go when the run ends (they may
    // hold the run's script tables), its stacks stay.
    static BulletTrackCache& Instance();

    // The most recently pooled object of the kind, or a new one; null for an unknown kind.
    TrackPtr Get(CacheID cid);
    template <class Track>
    std::shared_ptr<Track> Get() {
        return std::static_pointer_cast<Track>(Get(Track::kCacheId));
    }
    // Back onto the kind's stack; dropped with one error line when no Get of the kind
    // made its stack yet.
    void Put(TrackPtr btk, CacheID cid);
    // Drops every pooled object; the stacks stay.
    void Clear();

    // The kind's name ("BulletTrackKeepTail"); "unknown" outside the kinds.
    static const char* Name(CacheID cid);
    // Pooled objects of the kind (0 without a stack).
    size_t pooledCount(CacheID cid) const;
    bool hasStack(CacheID cid) const;

private:
    static TrackPtr Make(CacheID cid);
    static bool Valid(CacheID cid) { return int32_t(cid) >= 0 && int32_t(cid) < kKindCount; }

    std::array<std::optional<std::vector<TrackPtr>>, kKindCount> _poolMap;
};
