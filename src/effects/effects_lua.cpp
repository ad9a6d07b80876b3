// Script view of the effects and bullets: EffectMgr, Effect, Bullet,
// BulletDestructible, LineOfSight and the configuration assets. Rotations are
// Euler degrees, as everywhere scripts see them.
#include <tuple>

#include "effects/bullet.h"
#include "effects/bullet_destructible.h"
#include "effects/effect.h"
#include "effects/effect_config.h"
#include "effects/effect_mgr.h"
#include "effects/line_of_sight.h"
#include "effects/tracks/bullet_track.h"
#include "engine/physics/collider.h"
#include "engine/transform.h"
#include "lua/lua_class.h"

namespace {

using V3 = glm::vec3;
using GO = engine::GameObject;
using EffectCb = std::function<void(Effect*)>;

// Scripts hand over a plain pointer. Sharing the ownership the asset already has keeps it alive
// through a deferred request, whereas a new shared_ptr built from the pointer would delete it a
// second time. Nil becomes null, which Generate answers with a nil effect.
std::shared_ptr<EffectConfig> SharedConfig(EffectConfig* config) {
    return config ? std::static_pointer_cast<EffectConfig>(config->shared_from_this()) : nullptr;
}

// Functions whose arguments already suit scripts are bound directly; those that need a conversion,
// or whose C++ name is overloaded, go through a lambda or a cast. The cast on DestroyBullet picks
// the static version that takes an id over the member that takes a Bullet and a flag.
void BindEffectMgr() {
    // The registered names are what scripts call, so renaming a C++ member need not change them,
    // but changing a string here breaks the scripts that use it. objectContainer is a property
    // because the manager holds it as a Ref: reading gives the plain transform and writing makes a
    // new Ref.
    lua::Class<EffectMgr>("EffectMgr")
        .StaticProperty("Instance", []() -> EffectMgr& { return EffectMgr::Instance(); })
        .Field("preparePos", &EffectMgr::preparePos)
        .Property(
            "objectContainer", [](const EffectMgr& m) { return m.objectContainer.get(); },
            [](EffectMgr& m, engine::Transform* t) { m.objectContainer = t; })
        .Method("InitialCacheStrategy", &EffectMgr::InitialCacheStrategy)
        .Method("PreloadEffectPrefabs", &EffectMgr::PreloadEffectPrefabs, "resList, callback")
        .Method("PreloadBulletPrefabs", &EffectMgr::PreloadBulletPrefabs, "resList, callback")
        // Paths are taken as views of the Lua strings: a spawn from a ready cache copies nothing.
        .Static(
            "Generate",
            [](GO* parent, const V3& position, const V3& rotation, std::string_view path, float time, EffectCb cb) {
                // The manager works with quaternions, so the degrees are converted here. A
                // rotation of (0, 90, 0), for example, becomes w = 0.7071 and y = 0.7071 with x
                // and z at 0.
                EffectMgr::Generate(parent, position, engine::Transform::EulerToQuat(rotation), path, time,
                                    std::move(cb));
            },
            "parent, position, rotation, path, time, callback",
            "rotation: Euler angles in degrees; time: below 0 loops until stopped, 0 plays once, above 0 plays for "
            "that many seconds; callback: gets the effect, or nil when it could not be made")
        .Static(
            "Generate",
            [](GO* parent, std::string_view path, float time, EffectCb cb) {
                // The path view points into the Lua string and need only last for this call, as
                // the manager copies it when the request has to wait for a load.
                EffectMgr::Generate(parent, path, time, std::move(cb));
            },
            "parent, path, time, callback",
            "time: below 0 loops until stopped, 0 plays once, above 0 plays for that many seconds")
        .Static(
            "Generate",
            [](GO* parent, EffectConfig* config, EffectCb cb) {
                // Takes no time argument: effects made from a configuration play once.
                EffectMgr::Generate(parent, SharedConfig(config), std::move(cb));
            },
            "parent, config, callback")
        .Static("Destroy", &EffectMgr::Destroy, "effectId")
        .Static("GetEffect", &EffectMgr::GetEffect, "id")
        .Method("SetMaxEffectCount", &EffectMgr::SetMaxEffectCount, "effectPath, maxCount")
        .Static(
            "GenerateBullet",
            [](std::string_view path, engine::Transform* owner, const V3& position, std::shared_ptr<IBulletTrack> track,
               int32_t bulletId, std::function<void(Bullet*)> loadDone) {
                // The track is shared because the request may wait for a load before the bullet
                // launches. No rotation is taken, as bullets start unrotated. Unlike the callback
                // of Generate, loadDone is not called with nil on failure, so a script must not
                // rely on it to learn that a bullet could not be made.
                EffectMgr::GenerateBullet(path, owner, position, std::move(track), bulletId, std::move(loadDone));
            },
            "path, owner, position, track, bulletId, loadDone")
        .Static("GetBullet", &EffectMgr::GetBullet, "id")
        .Static("DestroyBullet", static_cast<void (*)(int32_t)>(&EffectMgr::DestroyBullet), "id")
        .Static("DestroyAllBullet", &EffectMgr::DestroyAllBullet)
        .Static("HasHittedBulletInRange", &EffectMgr::HasHittedBulletInRange, "go, target, range, limit",
                "go: the shooter, whose own bullets do not count; target: the transform a bullet would hit; range: "
                "the farthest from target a bullet counts; limit: the nearest")
        .Method("ClearCache", &EffectMgr::ClearCache)
        .Method("ClearQueueInCache", &EffectMgr::ClearQueueInCache);
}

// Exposes the effect component, including the fields the manager keeps its books by. A script
// should treat gid and resPath as read only: gid finds the live effect, and resPath names both its
// pool and its live count. Changing either during play would leave the old entry or count behind.
void BindEffect() {
    using T = Effect::EffectEventType;
    // LOOP_TIME has only a getter, so scripts read the constant from C++ rather than keeping a
    // copy of its value.
    lua::Class<Effect>("Effect")
        .Base<engine::Component>()
        .StaticProperty("LOOP_TIME", [] { return Effect::LOOP_TIME; })
        .Field("gid", &Effect::gid)
        .Field("resPath", &Effect::resPath)
        .Field("playTime", &Effect::playTime)
        .Field("isOneShot", &Effect::isOneShot)
        .Field("keepLooping", &Effect::keepLooping)
        .Field("onlyFollowPosition", &Effect::onlyFollowPosition)
        .Field("unscaleTime", &Effect::unscaleTime)
        .Field("configSortingOrder", &Effect::configSortingOrder)
        .Field("eventCallBack", &Effect::eventCallBack)
        .Property(
            "audioConfig", [](const Effect& e) { return e.audioConfig; },
            [](Effect& e, AudioConfig* c) {
                // The effect stores a shared_ptr, so the setter joins the asset's existing
                // ownership; nil clears the audio. The manager sets this field only when it makes
                // an instance, so a value written by a script stays with the effect when it is
                // reused from the pool.
                e.audioConfig = c ? std::static_pointer_cast<AudioConfig>(c->shared_from_this()) : nullptr;
            })
        .Method(
            "Initialize",
            [](Effect& e, GO* obj, const V3& position, const V3& rotation, engine::Prefab* prefab, float time) {
                // Initialize has two forms under one name, told apart by their arguments. This one
                // takes a pose, with the rotation in degrees as in Generate; the other takes only
                // the parent, prefab and time.
                e.Initialize(obj, position, engine::Transform::EulerToQuat(rotation), prefab, time);
            },
            "obj, position, rotation, prefab, time")
        .Method(
            "Initialize",
            [](Effect& e, GO* parent, engine::Prefab* prefab, float time) { e.Initialize(parent, prefab, time); },
            "parent, prefab, time")
        .Method("SetSortOrder", &Effect::SetSortOrder, "layer, order")
        .Method("SetScale", &Effect::SetScale, "scale")
        .Method("Stop", &Effect::Stop)
        .Enum<T>("EffectEventType",
                 {{"FINISHED", T::FINISHED}, {"STOPED", T::STOPED}, {"TRIGGER_NEXT", T::TRIGGER_NEXT}});
}

// Exposes bullets together with the two components registered after them. As with effects, gid and
// resPath belong to the manager: DestroyBullet finds the map entry by the first and the pool by
// the second.
void BindBullet() {
    // The four forms of Bomb share one script name. Two of them take a single argument and differ
    // only in its type, a transform or a position, so each lambda spells out its parameter types
    // to select the right C++ overload.
    lua::Class<Bullet>("Bullet")
        .Base<engine::Component>()
        .Field("gid", &Bullet::gid)
        .Field("resPath", &Bullet::resPath)
        .Field("reflectCount", &Bullet::reflectCount)
        .Field("has_through_wall", &Bullet::has_through_wall)
        .Field("is_rebounded", &Bullet::is_rebounded)
        .Field("chainCount", &Bullet::chainCount)
        .Field("bulletId", &Bullet::bulletId)
        .Field("lastPos", &Bullet::lastPos)
        .Field("_hitNormal", &Bullet::_hitNormal)
        .Method(
            "InitWithCfg",
            [](Bullet& b, BulletConfig* c) {
                // The bullet takes a shared configuration, so the script's pointer is turned into
                // shared ownership, and nil is passed on as null.
                b.InitWithCfg(c ? std::static_pointer_cast<BulletConfig>(c->shared_from_this()) : nullptr);
            },
            "c")
        .Method(
            "Launch",
            [](Bullet& b, engine::Transform* owner, std::shared_ptr<IBulletTrack> track) {
                // The track is moved in, which hands over the reference made for this call instead
                // of counting another.
                b.Launch(owner, std::move(track));
            },
            "owner, track")
        .Method(
            "Bomb",
            [](Bullet& b, GO* target, const engine::RaycastHit& hit, bool isReflect, bool isChained) {
                // The hit is passed by reference, and the two flags let the script say whether
                // this impact also reflects or chains.
                b.Bomb(target, hit, isReflect, isChained);
            },
            "target, hit, isReflect, isChained")
        .Method(
            "Bomb", [](Bullet& b, engine::Transform* trans) { b.Bomb(trans); }, "trans")
        .Method(
            "Bomb", [](Bullet& b, const V3& pos) { b.Bomb(pos); }, "pos")
        .Method("Bomb", [](Bullet& b) { b.Bomb(); })
        .Method("Die", &Bullet::Die)
        .Method("IsFlyOver", &Bullet::IsFlyOver)
        .Method("addHitedEid", &Bullet::addHitedEid, "eid")
        .Method("hasHitedEid", &Bullet::hasHitedEid, "eid")
        .Method("GetFireEffect", &Bullet::GetFireEffect)
        .Method("GetFlyEffect", &Bullet::GetFlyEffect)
        .Method("GetHiEffect", &Bullet::GetHiEffect)
        .Method("GetHitDecal", &Bullet::GetHitDecal)
        .Method("GetBulletForce", &Bullet::GetBulletForce)
        .Method("GetBulletHitNormal", &Bullet::GetBulletHitNormal)
        .Method("GetOwner", &Bullet::GetOwner);
    // The three hooks are plain fields, so a script can assign its own functions to them on each
    // component.
    lua::Class<BulletDestructible>("BulletDestructible")
        .Base<engine::Component>()
        .Field("onHit", &BulletDestructible::onHit)
        .Field("onReflect", &BulletDestructible::onReflect)
        .Field("onChain", &BulletDestructible::onChain)
        // Out parameters come back as extra results: local taken, isReflect, isChained = d:BulletHit(eid, bullet)
        .Method(
            "BulletHit",
            [](const BulletDestructible& d, int32_t eid, Bullet* bullet) {
                auto o = d.BulletHit(eid, bullet);
                // The order of the tuple is the order of the Lua results. A hit that chains
                // without reflecting comes back as true, false, true; swapping entries here would
                // silently change what scripts read.
                return std::tuple<bool, bool, bool>{o.hit, o.isReflect, o.isChained};
            },
            "eid, bullet");
    // Script names keep the spelling of the C++ members, so the method is called as Recyle.
    lua::Class<LineOfSight>("LineOfSight")
        .Base<engine::Component>()
        .Field("is_in_pool", &LineOfSight::is_in_pool)
        .Method("AimToTarget", &LineOfSight::AimToTarget, "strans, etrans")
        .Method("Recyle", &LineOfSight::Recyle);
}

// Exposes the configuration assets. Instances share one configuration per cache, so a script that
// writes a field changes it for later instances too, while effects already made keep the values
// they copied.
void BindConfigs() {
    // The prefab and audio references have getters only: scripts receive the shared asset, which
    // stays alive while they hold it, but cannot replace it. The plain values are bound as fields.
    lua::Class<EffectConfig>("EffectConfig")
        .Base<engine::DataAsset>()
        .Property("prefab", [](const EffectConfig& c) { return c.prefab.shared(); })
        .Property("audio", [](const EffectConfig& c) { return c.audio.shared(); })
        .Field("unscaleTime", &EffectConfig::unscaleTime)
        .Field("sortingOrder", &EffectConfig::sortingOrder)
        .Field("onlyFollowPosition", &EffectConfig::onlyFollowPosition);
    // Mass and hit force are plain numbers bound as fields. The four prefabs and three audio
    // assets are resolved through shared() when read.
    lua::Class<BulletConfig>("BulletConfig")
        .Base<engine::DataAsset>()
        .Property("fireEffectPrefab", [](const BulletConfig& c) { return c.fireEffectPrefab.shared(); })
        .Property("flyEffectPrefab", [](const BulletConfig& c) { return c.flyEffectPrefab.shared(); })
        .Property("hitEffectPrefab", [](const BulletConfig& c) { return c.hitEffectPrefab.shared(); })
        .Property("hitDecalPrefab", [](const BulletConfig& c) { return c.hitDecalPrefab.shared(); })
        .Field("bulletMass", &BulletConfig::bulletMass)
        .Field("bulletHitForce", &BulletConfig::bulletHitForce)
        .Property("fireAudio", [](const BulletConfig& c) { return c.fireAudio.shared(); })
        .Property("flyAudio", [](const BulletConfig& c) { return c.flyAudio.shared(); })
        .Property("hitAudio", [](const BulletConfig& c) { return c.hitAudio.shared(); });
    // The data asset is likewise exposed through a getter only.
    lua::Class<SpineConfig>("SpineConfig")
        .Base<engine::DataAsset>()
        .Property("data", [](const SpineConfig& c) { return c.data.shared(); });
}

}  // namespace

// The module's entry point. The functions it calls are local to this translation unit, so a new
// binding function has no effect until it is called from here.
SALVO_LUA_MODULE(effects) {
    BindEffectMgr();
    BindEffect();
    BindBullet();
    BindConfigs();
}
