/*
 * Hides the listed objects in Start and counts the keep time down in Update, showing them again
 * when it drops below zero. InitWith must come first to set the time.
 */
#include "effects/tracks/bullet_track_keep_tail.h"

#include "effects/effect.h"
#include "engine/game_object.h"
#include "scripting/refer_game_objects.h"

void BulletTrackKeepTail::InitWith(float tailKeepTime) {
    _effect = nullptr;
    _tailKeepTime = tailKeepTime;
}

void BulletTrackKeepTail::SetListedActive(Effect* effect, bool active) {
    auto* refer = effect ? effect->GetComponent<ReferGameObjects>() : nullptr;
    if (!refer) return;
    // Entries that aren't game objects are skipped.
    for (const auto& entry : refer->monos)
        if (auto* go = dynamic_cast<engine::GameObject*>(entry.get())) go->SetActive(active);
}

void BulletTrackKeepTail::Start(Bullet*, Effect* e) {
    _effect = e;
    SetListedActive(e, false);
}

void BulletTrackKeepTail::Update(float dt) {
    // A negative time means the objects were already shown, so they are activated only once.
    if (_tailKeepTime < 0) return;
    _tailKeepTime -= dt;
    if (_tailKeepTime < 0) SetListedActive(_effect.get(), true);
}

void BulletTrackKeepTail::Destroy() { BulletTrackCache::Instance().Put(weak_from_this().lock(), kCacheId); }
