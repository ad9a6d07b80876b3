/*
 * Runs a queue of trajectories on one bullet, handing over to the next when the current one
 * reports it can be removed. InitWith has to come first, since it empties the list; AddTrack then
 * fills it, Start begins the first entry and Update keeps things moving. StartNext changes the
 * index and the current track together, and CanRemove compares that index with the list's size.
 */
#include "effects/tracks/bullet_track_serial_list.h"

#include "effects/bullet.h"
#include "effects/effect.h"
#include "effects/tracks/bullet_track_keep_tail.h"
#include "util/log.h"

void BulletTrackSerialList::InitWith(OnTraceStart onTraceStart) {
    _onTraceStart = std::move(onTraceStart);
    _traceList.clear();
    _nextTraceIdx = -1;
    _currentTrace = nullptr;
    _bullet = nullptr;
    _effect = nullptr;
}

bool BulletTrackSerialList::Holds(const IBulletTrack* track) const {
    for (const TrackPtr& entry : _traceList) {
        if (entry.get() == track) return true;
        auto* list = dynamic_cast<const BulletTrackSerialList*>(entry.get());
        if (list && list->Holds(track)) return true;
    }
    return false;
}

void BulletTrackSerialList::AddTrack(TrackPtr track) {
    if (!track) {
        util::LogError("[BulletTrackSerialList] AddTrack: no track");
        return;
    }
    // A list inside itself would start and destroy itself without end.
    auto* list = dynamic_cast<const BulletTrackSerialList*>(track.get());
    if (track.get() == this || (list && list->Holds(this))) {
        util::LogError("[BulletTrackSerialList] AddTrack: a list cannot run itself");
        return;
    }
    _traceList.push_back(std::move(track));
}

void BulletTrackSerialList::Start(Bullet* b, Effect* e) {
    _bullet = b;
    _effect = e;
    BulletTrackKeepTail::SetListedActive(e, true);
    StartNext();
}

void BulletTrackSerialList::StartNext() {
    ++_nextTraceIdx;
    // With two entries the index runs -1, 0, 1, 2 and the flight is over at 2; an empty list is
    // over at 0, already in Start.
    if (_nextTraceIdx >= int32_t(_traceList.size())) {
        _currentTrace = nullptr;
        return;
    }
    _currentTrace = _traceList[size_t(_nextTraceIdx)];
    _currentTrace->Start(_bullet.get(), _effect.get());
    if (_onTraceStart) _onTraceStart(_nextTraceIdx);
}

void BulletTrackSerialList::Update(float dt) {
    // This copy keeps the entry alive through its own Update, even if that call destroys the list.
    TrackPtr current = _currentTrace;
    if (!current) return;
    current->Update(dt);
    // The step may have ended the whole flight (the bullet bombed and returned this list).
    if (current != _currentTrace) return;
    if (current->CanRemove()) StartNext();
}

void BulletTrackSerialList::Destroy() {
    // Moved out first, so an entry whose Destroy reaches back here finds an empty list and no
    // current track.
    std::vector<TrackPtr> entries = std::move(_traceList);
    _traceList.clear();
    _currentTrace = nullptr;
    _bullet = nullptr;
    _effect = nullptr;
    for (const TrackPtr& entry : entries) entry->Destroy();
    // Keep the list's storage for its next use.
    entries.clear();
    _traceList.swap(entries);
    BulletTrackCache::Instance().Put(weak_from_this().lock(), kCacheId);
}
