/*
 * Draws a two-point line between start and target and bombs the target when the stay time is up.
 * Start finds the line renderer on the effect and draws at once; each Update redraws with both
 * ends at their current places. Without a renderer the timing and the bomb still work, but without
 * a bullet the clock stands still.
 */
#include "effects/tracks/bullet_track_line_link_to_target.h"

#include "effects/bullet.h"
#include "effects/effect.h"
#include "engine/fx/line_renderer.h"
#include "engine/game_object.h"
#include "engine/transform.h"

void BulletTrackLineLinkToTarget::InitWith(engine::Transform* startTrans, const glm::vec3& startPos,
                                           engine::Component* target, const glm::vec3& targetPos, float stayTime,
                                           Callback callback) {
    _startTrans = startTrans;
    // Both ends take a position now, as a fallback should their objects vanish later.
    _startPos = startTrans ? startTrans->position() : startPos;
    _target = target;
    _targetPos = target ? target->transform()->position() : targetPos;
    _stayTime = stayTime;
    _callback = std::move(callback);
    _lineRender = nullptr;
    _bullet = nullptr;
    _elapseTime = 0;
    _hited = false;
}

void BulletTrackLineLinkToTarget::Start(Bullet* b, Effect* e) {
    _bullet = b;
    _lineRender = e ? e->gameObject()->GetComponent<engine::LineRenderer>() : nullptr;
    // Draw writes points 0 and 1, so the line needs two before the first Draw.
    if (engine::LineRenderer* line = _lineRender.get()) line->SetPositionCount(2);
    Draw();
}

void BulletTrackLineLinkToTarget::Draw() {
    if (engine::Transform* start = _startTrans.get()) _startPos = start->position();
    if (engine::Component* target = _target.get()) _targetPos = target->transform()->position();
    if (engine::LineRenderer* line = _lineRender.get()) {
        line->SetPosition(0, _startPos);
        line->SetPosition(1, _targetPos);
    }
}

void BulletTrackLineLinkToTarget::Update(float dt) {
    Bullet* b = _bullet.get();
    if (_hited || !b) return;
    _elapseTime += dt;
    // A stay time of zero or less hits on the first Update.
    if (_stayTime <= _elapseTime) {
        _hited = true;
        // A live target is bombed through its transform, a lost one at the place the last Draw
        // stored.
        if (engine::Component* target = _target.get()) b->Bomb(target->transform());
        else b->Bomb(_targetPos);
        Draw();
        if (_callback) _callback(b->gid);
        return;
    }
    Draw();
}

void BulletTrackLineLinkToTarget::Destroy() { BulletTrackCache::Instance().Put(weak_from_this().lock(), kCacheId); }
