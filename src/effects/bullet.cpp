/*
 * Runs one bullet from launch until it goes back to EffectMgr, driving its fire, fly, hit and
 * decal effects. InitWithCfg builds the effects, Launch resets the state of the last flight and
 * starts a track, and Update steps that track, which can report hits through the Bomb overloads.
 * Two flags decide the end: _flyOver for the flight and _hitOver for the hit presentation. The
 * bullet is handed back only when both are set, by Update or by the hit effect's callback,
 * whichever sees the second one.
 */
#include "effects/bullet.h"

#include <algorithm>

#include "effects/effect.h"
#include "effects/effect_mgr.h"
#include "effects/tracks/bullet_track.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/time.h"
#include "util/log.h"

namespace {

const glm::quat kIdentity(1, 0, 0, 0);

}  // namespace

void Bullet::Awake() { _hitedEid.reserve(8); }

// The result is empty without a prefab or when the instance cannot be made, so users of the four
// effect members test them first.
engine::Ref<Effect> Bullet::MakeEffect(const engine::Prefab* prefab, const std::shared_ptr<AudioConfig>& audio) {
    if (!prefab) return {};
    auto go = prefab->Instantiate(nullptr);
    if (!go) return {};
    go->transform().SetPositionAndRotation(glm::vec3(0), kIdentity);
    Effect* effect = go->AddComponent<Effect>();
    if (!effect) return {};
    effect->audioConfig = audio;
    return engine::Ref<Effect>(effect);
}

void Bullet::InitWithCfg(const std::shared_ptr<BulletConfig>& config) {
    if (!config) {
        util::LogError("Bullet.InitWithCfg: no configuration for {0}; the bullet keeps its own", gameObject()->name());
        return;
    }
    // A second set-up replaces the effects of the first, which nothing else owns.
    for (engine::Ref<Effect>* old : {&_fireEffect, &_flyEffect, &_hitEffect, &_decalEffect})
        if (Effect* e = old->get()) engine::Destroy(e->gameObject());
    _config = config;
    _fireEffect = MakeEffect(config->fireEffectPrefab.get(), config->fireAudio.shared());
    _flyEffect = MakeEffect(config->flyEffectPrefab.get(), config->flyAudio.shared());
    _hitEffect = MakeEffect(config->hitEffectPrefab.get(), config->hitAudio.shared());
    _decalEffect = MakeEffect(config->hitDecalPrefab.get(), config->hitAudio.shared());
    // The callback holds a Ref and looks the bullet up when it fires, so an effect that outlives
    // its bullet does nothing.
    engine::Ref<Bullet> self(this);
    if (Effect* fire = _fireEffect.get()) {
        fire->eventCallBack = [self](Effect* e, Effect::EffectEventType type) {
            if (type != Effect::EffectEventType::FINISHED) return;
            if (Bullet* b = self.get()) e->transform()->SetParent(b->transform(), true);
        };
    }
    _rigidbodyMass = config->bulletMass;
    _bulletForce = config->bulletHitForce;
    WatchHitEffect();
}

// Called again whenever the hit effect is recreated, since the callback lives on the effect. When
// the flight ended first, this callback is what hands the bullet back; otherwise it only marks the
// hit as over and Update does the rest.
void Bullet::WatchHitEffect() {
    Effect* hit = _hitEffect.get();
    if (!hit) return;
    engine::Ref<Bullet> self(this);
    hit->eventCallBack = [self](Effect* e, Effect::EffectEventType type) {
        if (type != Effect::EffectEventType::FINISHED) return;
        Bullet* b = self.get();
        if (!b) return;
        b->_hitOver = true;
        e->transform()->SetParent(b->transform(), true);
        if (b->_flyOver) b->EndFlightAndPool();
    };
}

// Stands in for a FINISHED event that will not come, because the hit effect was deactivated or
// destroyed along with the object it was shown under. Without it _hitOver would stay false and the
// bullet would never be handed back.
void Bullet::EndLostHit() {
    if (_hitOver || !_hitShown) return;
    if (Effect* hit = _hitEffect.get()) {
        engine::GameObject* go = hit->gameObject();
        if (go->activeInHierarchy()) return;  // still playing
        // Frozen under a deactivated target: it ends here, back under the bullet.
        hit->Stop();
        go->SetActive(false);
        go->transform().SetParent(transform(), true);
    }
    _hitShown = false;
    _hitOver = true;
}

// Returns null when there is no hit effect. No FINISHED event will follow then, so each caller
// decides for itself whether _hitOver can be set at once.
Effect* Bullet::ShowHit() {
    Effect* hit = _hitEffect.get();
    if (!hit) return nullptr;
    // A new presentation: it restarts even when an earlier one (a ricochet's) is still on.
    engine::GameObject* go = hit->gameObject();
    if (go->activeSelf()) go->SetActive(false);
    go->SetActive(true);
    _hitShown = true;
    _hitOver = false;
    return hit;
}

// Needs an earlier InitWithCfg with a configuration, as _config is read here. A bullet can be
// launched again after a flight, so everything the last one left behind is reset.
void Bullet::Launch(engine::Transform* owner, TrackPtr track) {
    _bulletFlyTrack = std::move(track);
    _owner = owner;
    engine::Transform& self = *transform();
    // The first segment runs from the owner to the bullet at the bullet's height, so a target
    // between the two is covered: owner (2, 0, 5) and bullet (3, 1.5, 6) give lastPos (2, 1.5, 5).
    const glm::vec3 own = self.position();
    // Without an owner the first hit-test segment starts where the bullet is.
    lastPos = owner ? glm::vec3(owner->position().x, own.y, owner->position().z) : own;
    self.SetParent(nullptr, true);
    if (Effect* fire = _fireEffect.get()) {
        fire->Initialize(gameObject(), self.position(), owner ? owner->rotation() : self.rotation(),
                         _config->fireEffectPrefab.get(), 0);
        fire->gameObject()->SetActive(true);
    }
    if (Effect* fly = _flyEffect.get()) {
        fly->Initialize(gameObject(), _config->flyEffectPrefab.get(), Effect::LOOP_TIME);
        fly->gameObject()->SetActive(true);
    }
    if (!_hitEffect && _config->hitEffectPrefab) {
        // The last one went down with the object it was shown under.
        _hitEffect = MakeEffect(_config->hitEffectPrefab.get(), _config->hitAudio.shared());
        WatchHitEffect();
    }
    if (Effect* hit = _hitEffect.get()) hit->gameObject()->SetActive(false);
    if (Effect* decal = _decalEffect.get()) decal->gameObject()->SetActive(false);
    reflectCount = 0;
    has_through_wall = false;
    is_rebounded = false;
    chainCount = 0;
    _flyOver = false;
    _hitOver = false;
    _hitShown = false;
    _hitedEid.clear();
    // Last on purpose: a track that reports a hit from Start must find the counters and flags
    // already cleared, or the resets above would wipe out its result.
    if (_bulletFlyTrack) _bulletFlyTrack->Start(this, _flyEffect.get());
}

void Bullet::Update() {
    EndLostHit();
    if (!_bulletFlyTrack) {
        // Bomb() ended the flight itself: with the hit presentation over too, nothing else would pool it.
        if (_flyOver && _hitOver && gid > 0) EffectMgr::Instance().DestroyBullet(this, false);
        return;
    }
    // The step may end the flight (Bomb) and drop the trajectory from the pool while it runs.
    const TrackPtr track = _bulletFlyTrack;
    track->Update(engine::Time::deltaTime());
    // The step ended or replaced the flight, so what this track says about its end no longer
    // counts.
    if (_bulletFlyTrack != track) return;
    if (track->CanRemove()) {
        if (!_flyOver)
            if (Effect* fly = _flyEffect.get()) fly->gameObject()->SetActive(false);
    } else if (!_flyOver) {
        return;
    }
    _flyOver = true;
    // The hit is still playing; its callback, or EndLostHit on a later frame, completes the pair.
    if (!_hitOver) return;
    EndFlightAndPool();
}

void Bullet::EndFlightAndPool() {
    EffectMgr::Instance().DestroyBullet(this, false);
    // Moved out first, so code reached from Destroy already finds the bullet without a track.
    if (TrackPtr track = std::move(_bulletFlyTrack)) track->Destroy();
    _bulletFlyTrack.reset();
}

void Bullet::OnDestroy() {
    if (gid > 0) EffectMgr::Instance().DestroyBullet(this, true);
    // Its effects are its own wherever they are placed; those outside it would stay behind.
    for (engine::Ref<Effect>* ref : {&_fireEffect, &_flyEffect, &_hitEffect, &_decalEffect})
        if (Effect* e = ref->get(); e && !e->transform()->IsChildOf(transform())) engine::Destroy(e->gameObject());
}

void Bullet::OnTriggerEnter(engine::Collider* other) {
    // The local copy keeps the track alive if the contact leads to Bomb(), which drops the member.
    // A contact without a flight is ignored.
    if (const TrackPtr track = _bulletFlyTrack) track->TriggerEnter(other);
}

bool Bullet::hasHitedEid(int32_t eid) const {
    return std::find(_hitedEid.begin(), _hitedEid.end(), eid) != _hitedEid.end();
}

void Bullet::Bomb(engine::GameObject* target, const engine::RaycastHit& hitInfo, bool isReflect, bool isChained) {
    Effect* hit = ShowHit();
    if (hit) hit->Initialize(gameObject(), hitInfo.point, kIdentity, _config->hitEffectPrefab.get(), 0);
    engine::Collider* struck = hitInfo.collider.get();
    if (_decalEffect && struck && struck->gameObject()->layer() != kNoDecalLayer) LeaveDecal(target, hitInfo);
    // With no effect to wait for, the hit is over now. A reflected or chained bullet flies on, so
    // its flag stays open for a later hit.
    if (!hit && !isReflect && !isChained) _hitOver = true;
}

void Bullet::LeaveDecal(engine::GameObject* target, const engine::RaycastHit& hitInfo) {
    Effect* decal = _decalEffect.get();
    // A copy is left behind so that the bullet keeps its own decal for the next hit.
    auto copy = engine::Instantiate(decal->gameObject(), nullptr, false);
    if (!copy) return;
    engine::Transform& t = copy->transform();
    t.SetPositionAndRotation(hitInfo.point, kIdentity);
    // Faces into the surface: a floor hit at (4, 0, 2) with normal (0, 1, 0) looks at (4, -1, 2).
    // The later step of -0.01 along its own z axis then lifts it to y = 0.01, clear of the floor's
    // plane.
    t.LookAt(hitInfo.point - hitInfo.normal);
    if (target) t.SetParent(&target->transform(), true);
    t.Translate(glm::vec3(0, 0, -0.01f), engine::Space::Self);
    if (Effect* e = copy->GetComponent<Effect>()) {
        e->DestroyWhenEnded();
        // The hit effect already plays the hit sound; the decal sounds only in its place.
        if (_hitEffect) e->audioConfig = nullptr;
    }
    if (_hitEffect)
        for (engine::AudioSource* source : copy->GetComponents<engine::AudioSource>()) source->SetEnabled(false);
    // Switched on only once pose, parent and sound are settled.
    copy->SetActive(true);
}

void Bullet::Bomb(engine::Transform* trans) {
    Effect* hit = ShowHit();
    if (!hit) {
        _hitOver = true;
        return;
    }
    hit->Initialize(trans ? trans->gameObject() : nullptr, _config->hitEffectPrefab.get(), 0);
}

void Bullet::Bomb(const glm::vec3& pos) {
    Effect* hit = ShowHit();
    if (!hit) {
        _hitOver = true;
        return;
    }
    hit->Initialize(gameObject(), pos, kIdentity, _config->hitEffectPrefab.get(), 0);
    hit->transform()->SetParent(transform(), true);
}

void Bullet::Bomb() {
    // Set before the hit is shown, so its callback finds the flight over and hands the bullet
    // back. Without a hit effect, the next Update does so, as no track is left.
    _flyOver = true;
    if (Effect* fly = _flyEffect.get()) fly->gameObject()->SetActive(false);
    if (TrackPtr track = std::move(_bulletFlyTrack)) track->Destroy();
    _bulletFlyTrack.reset();
    Bomb(transform()->position());
}
