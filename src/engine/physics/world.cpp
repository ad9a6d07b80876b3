/*
 * Runs the Bullet simulation behind colliders and rigid bodies and turns trigger overlaps into
 * enter, stay and exit calls on components. Step brings the collision objects to their transforms
 * through Sync, lets Bullet advance, writes the new poses back and then delivers triggers. A
 * body's compound borrows the shapes that its object's colliders own, so a changed collider marks
 * its body dirty, and Sync or LiveBody rebuilds it. Interact decides for both the broadphase and
 * the dispatcher which pairs are tested. The World sits in the current Services, made by Get and
 * taken apart by Drop.
 */
#include "engine/physics/world.h"

#include <algorithm>

#include "engine/detail/invoke.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace engine::physics {

namespace {

// The world of the run; it goes with the root, before what its bodies reach.
struct WorldState {
    std::unique_ptr<World> world;
    WorldState() = default;
    WorldState(const WorldState&) = delete;
    WorldState& operator=(const WorldState&) = delete;
    // Goes through Drop so that colliders and bodies are detached while the Bullet world they
    // point into still exists.
    ~WorldState() { World::Drop(); }
};
std::unique_ptr<World>& Slot() { return Services::Current().Get<WorldState>().world; }

// The user index tells what the untyped user pointer holds, so it is checked before the cast. An
// object with another tag gives null here and in AsBody, and Interact then refuses its pairs.
ColliderBody* AsCollider(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderObject ? static_cast<ColliderBody*>(o->getUserPointer()) : nullptr;
}
RigidBodyState* AsBody(const btCollisionObject* o) {
    return o->getUserIndex() == kBodyObject ? static_cast<RigidBodyState*>(o->getUserPointer()) : nullptr;
}

// Pairs the broadphase keeps: those that may touch.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return World::Interact(static_cast<const btCollisionObject*>(p0->m_clientObject),
                               static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

// Our rules instead of Bullet's activity test, so trigger pairs of colliders
// without bodies are tested too.
struct Dispatcher final : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return World::Interact(a, b);
    }
};

// Bullet also keeps contact points for shapes that are merely close, with a positive distance. A
// gap of 0.01 is therefore no touch, while -0.01 (overlap) or exactly 0 is.
bool Touching(const btPersistentManifold& m) {
    for (int i = 0; i < m.getNumContacts(); ++i)
        if (m.getContactPoint(i).getDistance() <= 0.0f) return true;
    return false;
}

}  // namespace

Settings& GlobalSettings() { return Services::Current().Get<Settings>(); }

World& World::Get() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<World>();
    return *slot;
}
World* World::IfExists() {
    // Components that go after the world find none rather than a new one.
    auto* state = Services::Current().Find<WorldState>();
    return state ? state->world.get() : nullptr;
}

// Walks copies of both lists because Remove and RemoveBody erase from the originals. Colliders go
// first: AttachColliders, called by RemoveBody, then finds none left to reshape in a world that is
// about to go.
void World::Drop() {
    auto& slot = Slot();
    if (!slot) return;
    // Components that outlived the reset forget their Bullet objects.
    for (ColliderBody* b : std::vector<ColliderBody*>(slot->colliders_)) slot->Remove(*b->owner);
    for (RigidBodyState* s : std::vector<RigidBodyState*>(slot->bodies_)) slot->RemoveBody(*s->owner);
    slot.reset();
}

// Bullet gets raw pointers to these parts and doesn't own them. They are declared before world_ in
// the class, so world_ is destroyed first; keep that order.
World::World() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<Dispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    filter_ = std::make_unique<PairFilter>();
    // With this callback set, the pair cache asks it instead of comparing groups and masks, so the
    // layer matrix in Interact decides, not the group and mask given when an object is added.
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(physics::ToBt(GlobalSettings().gravity));
}

World::~World() {
    // Backwards, because each removal shrinks the array; counting up would skip entries.
    for (int i = world_->getNumCollisionObjects() - 1; i >= 0; --i)
        world_->removeCollisionObject(world_->getCollisionObjectArray()[i]);
}

// Has three cases: two colliders meet only if one is a trigger, two bodies meet by layer alone,
// and a body meets a solid collider it doesn't carry itself. Untagged objects meet nothing.
bool World::Interact(const btCollisionObject* a, const btCollisionObject* b) {
    ColliderBody* ca = AsCollider(a);
    ColliderBody* cb = AsCollider(b);
    if (ca && cb) {
        if (!ca->trigger && !cb->trigger) return false;  // solid pairs meet only through bodies
        if (ca->owner->gameObject() == cb->owner->gameObject()) return false;
        if (ca->rigidbody && ca->rigidbody == cb->rigidbody) return false;
        return LayersInteract(ca->layer, cb->layer);
    }
    RigidBodyState* ba = AsBody(a);
    RigidBodyState* bb = AsBody(b);
    if (ba && bb) return LayersInteract(ba->layer, bb->layer);
    // Brings the mixed case into one form, with the collider in ca and the body in bb, so the next
    // line need not care about the argument order.
    if (ba && cb) std::swap(ba, bb), std::swap(ca, cb);
    if (bb && ca) return !ca->trigger && ca->rigidbody != bb->owner && LayersInteract(ca->layer, bb->layer);
    return false;
}

Pose World::PoseOf(const Transform& t) { return Pose{t.position(), t.rotation(), t.lossyScale()}; }

// Scale moves only the centre here, as a btTransform holds just rotation and translation; the size
// is baked in by MakeShape. Position (5, 0, 0), scale 2 and centre (1, 0, 0) without rotation give
// the origin (7, 0, 0).
btTransform World::ToBt(const Pose& pose, const glm::vec3& center) {
    const glm::vec3 origin = pose.position + pose.rotation * (center * pose.scale);
    return btTransform(physics::ToBt(pose.rotation), physics::ToBt(origin));
}

// Mirrored scales count by their absolute value, and sizes of zero are raised to 1e-4, so null
// comes back only for a collider type not handled here.
std::unique_ptr<btCollisionShape> World::MakeShape(const Collider& c, const glm::vec3& scale) {
    constexpr float kMin = 1e-4f;
    const glm::vec3 s = glm::abs(scale);
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        // A sphere can't become an ellipsoid, so the largest axis scale wins: radius 0.5 at scale
        // (1, 2, 1) gives 1.
        const float r = std::max(std::abs(sphere->radius()) * std::max({s.x, s.y, s.z}), kMin);
        return std::make_unique<btSphereShape>(r);
    }
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        const glm::vec3 half = glm::max(glm::abs(box->size()) * s * 0.5f, glm::vec3(kMin));
        auto shape = std::make_unique<btBoxShape>(physics::ToBt(half));
        // Bullet rounds box edges by its margin; keep that well inside small boxes.
        shape->setMargin(std::min(0.04f, 0.1f * std::min({half.x, half.y, half.z})));
        return shape;
    }
    if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        const int axis = int(capsule->direction());
        const float along = s[axis];
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float r = std::max(std::abs(capsule->radius()) * across, kMin);
        // The collider's height includes both caps, while Bullet wants only the part between the
        // cap centres. Radius 0.5 and height 2 on axis 1 at scale (1, 3, 1) give 6 - 2 × 0.5 = 5.
        // A height below twice the radius gives 0, which is a sphere.
        const float cylinder = std::max(std::abs(capsule->height()) * along - 2.0f * r, 0.0f);
        switch (capsule->direction()) {
            case CapsuleCollider::Direction::X: return std::make_unique<btCapsuleShapeX>(r, cylinder);
            case CapsuleCollider::Direction::Z: return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            default: return std::make_unique<btCapsuleShape>(r, cylinder);
        }
    }
    return nullptr;
}

// --- colliders -------------------------------------------------------------------

void World::Add(Collider& c) {
    if (c.body_) return;
    auto* go = c.gameObject();
    if (!go) return;
    auto b = std::make_unique<ColliderBody>();
    b->owner = &c;
    // Ids are not reused, so a collider removed and added again during delivery doesn't receive
    // events still pending for its old id.
    b->id = nextId_++;
    b->layer = go->layer() & 31;
    b->trigger = c.isTrigger();
    b->pose = PoseOf(go->transform());
    b->shape = MakeShape(c, b->pose.scale);
    if (!b->shape) {
        Log::Error("[Physics] " + go->name() + ": unknown collider shape");
        return;
    }
    // Only a body already in the world counts as carrier; one that enters later claims this
    // collider in AttachColliders.
    if (auto* rb = go->GetComponent<Rigidbody>(); rb && rb->state_) b->rigidbody = rb;
    b->object.setCollisionShape(b->shape.get());
    b->object.setWorldTransform(ToBt(b->pose, c.center()));
    b->object.setUserIndex(kColliderObject);
    b->object.setUserPointer(b.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // A carried collider must not push anything itself, since the body's compound already makes
    // those contacts and they would count twice.
    if (b->trigger || b->rigidbody) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b->object.setCollisionFlags(flags);
    world_->addCollisionObject(&b->object, int(1u << b->layer), -1);
    colliders_.push_back(b.get());
    byId_[b->id] = b.get();
    // Only sets a flag. The rebuild comes later and finds this collider through c.body_, which the
    // next line fills.
    if (b->rigidbody) MarkBodyDirty(*b->rigidbody);
    c.body_ = std::move(b);
}

// Also forgets the collider's touching pairs, so its partners get no exit event for them. The
// local pointer keeps the collision object alive until Bullet has let go of it.
void World::Remove(Collider& c) {
    if (!c.body_) return;
    std::unique_ptr<ColliderBody> b = std::move(c.body_);
    world_->removeCollisionObject(&b->object);
    std::erase(colliders_, b.get());
    byId_.erase(b->id);
    std::erase_if(touching_, [id = b->id](const auto& p) { return p.first == id || p.second == id; });
    if (b->rigidbody && b->rigidbody->state_) MarkBodyDirty(*b->rigidbody);
}

// Applies changed size, centre, trigger flag, scale, layer or carrier to a collider already in the
// world. The id and touching_ stay as they are, so a trigger pair that still overlaps at the next
// step reports stay, not a second enter.
void World::Reshape(Collider& c) {
    ColliderBody* b = c.body_.get();
    if (!b) return;
    auto shape = MakeShape(c, b->pose.scale);
    if (!shape) return;
    // Pair algorithms are chosen by shape type: leave and enter the world again.
    world_->removeCollisionObject(&b->object);
    b->trigger = c.isTrigger();
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (b->trigger || b->rigidbody) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b->object.setCollisionFlags(flags);
    b->object.setCollisionShape(shape.get());
    // The old shape is freed here, so it may only happen after the object has been given the new
    // one.
    b->shape = std::move(shape);
    b->object.setWorldTransform(ToBt(b->pose, c.center()));
    world_->addCollisionObject(&b->object, int(1u << b->layer), -1);
    if (b->rigidbody) MarkBodyDirty(*b->rigidbody);
}

void World::PlaceCollider(ColliderBody& b, bool force) {
    Collider& c = *b.owner;
    const int32_t layer = c.gameObject()->layer() & 31;
    const Pose pose = PoseOf(c.transform() ? *c.transform() : c.gameObject()->transform());
    const bool rescaled = pose.scale != b.pose.scale;
    // The comparison is exact and covers only pose and layer; a changed centre alone goes
    // unnoticed here and needs Reshape.
    if (!force && pose == b.pose && layer == b.layer) return;
    b.pose = pose;
    if (layer != b.layer || rescaled) {
        // Layer and pose must be stored before Reshape, which reads both from the ColliderBody.
        b.layer = layer;
        Reshape(c);  // leaves and enters again: the pairs are tested anew
        return;
    }
    b.object.setWorldTransform(ToBt(pose, c.center()));
    // Refreshes the broadphase box at once, so a cast made before the next step finds the collider
    // at its new place.
    world_->updateSingleAabb(&b.object);
}

// --- rigid bodies -------------------------------------------------------------------

void World::AddBody(Rigidbody& rb) {
    if (rb.state_ || !rb.gameObject()) return;
    // One body per object: a second would take over the colliders the first one's shape holds.
    for (Rigidbody* other : rb.gameObject()->GetComponents<Rigidbody>()) {
        if (other == &rb || !other->state_) continue;
        Log::Error("[Physics] " + rb.gameObject()->name() + ": a second Rigidbody is ignored");
        return;
    }
    auto s = std::make_unique<RigidBodyState>();
    s->owner = &rb;
    RigidBodyState* raw = s.get();
    // AttachColliders tells entering from leaving by whether state_ is set, so it is stored before
    // that call. RebuildBody comes last because attaching replaces the collider shapes that the
    // compound is to borrow.
    rb.state_ = std::move(s);
    bodies_.push_back(raw);
    AttachColliders(rb);
    RebuildBody(*raw);
}

void World::RemoveBody(Rigidbody& rb) {
    if (!rb.state_) return;
    // Emptying state_ first makes AttachColliders release the colliders, which become static
    // obstacles again. The state itself lives until the function ends, after the body has left
    // Bullet.
    std::unique_ptr<RigidBodyState> s = std::move(rb.state_);
    if (s->body) {
        // Kept in the component so that a body added again later carries on with the same motion.
        rb.velocity_ = ToGlm(s->body->getLinearVelocity());
        rb.angularVelocity_ = ToGlm(s->body->getAngularVelocity());
        world_->removeRigidBody(s->body.get());
    }
    std::erase(bodies_, s.get());
    AttachColliders(rb);
}

// A rebuild replaces the btRigidBody, so fetch it anew for each use instead of keeping the
// pointer.
btRigidBody* World::LiveBody(RigidBodyState& s) {
    if (s.dirty) RebuildBody(s);
    return s.body.get();
}

void World::MarkBodyDirty(Rigidbody& rb) {
    if (rb.state_) rb.state_->dirty = true;
}

// Colliders of the body's object are carried by it (or no longer, once it left).
void World::AttachColliders(Rigidbody& rb) {
    Rigidbody* carrier = rb.state_ ? &rb : nullptr;
    for (Collider* c : rb.gameObject()->GetComponents<Collider>()) {
        ColliderBody* b = c->body_.get();
        if (!b || b->rigidbody == carrier) continue;
        if (b->rigidbody) MarkBodyDirty(*b->rigidbody);  // its shape is about to go
        b->rigidbody = carrier;
        Reshape(*c);
    }
}

// Makes a new Bullet body from the component's settings and current solid colliders. Velocities
// come from the old body if there is one, otherwise from the values stored in the component.
void World::RebuildBody(RigidBodyState& s) {
    Rigidbody& rb = *s.owner;
    glm::vec3 v = rb.velocity_, w = rb.angularVelocity_;
    if (s.body) {
        v = ToGlm(s.body->getLinearVelocity());
        w = ToGlm(s.body->getAngularVelocity());
        world_->removeRigidBody(s.body.get());
        s.body.reset();
    }
    s.shape = std::make_unique<btCompoundShape>();
    for (Collider* c : rb.gameObject()->GetComponents<Collider>()) {
        ColliderBody* b = c->body_.get();
        if (!b || b->trigger) continue;
        // The body sits unscaled at the object's position, so each child carries the scale in its
        // own offset and shape. Bullet takes the body's origin as its centre of mass, wherever the
        // collider centres lie.
        btTransform local(btQuaternion::getIdentity(), physics::ToBt(c->center() * b->pose.scale));
        s.shape->addChildShape(local, b->shape.get());
    }
    const float mass = rb.isKinematic_ ? 0.0f : rb.mass_;
    btVector3 inertia(0, 0, 0);
    // Without solid colliders the inertia stays zero, which Bullet treats as unturnable: such a
    // body moves, but torque doesn't spin it.
    if (mass > 0 && s.shape->getNumChildShapes() > 0) s.shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, s.shape.get(), inertia);
    // Bullet multiplies velocity by (1 - damping)^dt, so this form yields e^(-drag × dt). Drag 1
    // becomes about 0.632 and leaves 37% of the speed after one second; drag 0 leaves it all.
    info.m_linearDamping = 1.0f - std::exp(-std::max(rb.drag_, 0.0f));
    info.m_angularDamping = 1.0f - std::exp(-std::max(rb.angularDrag_, 0.0f));
    s.body = std::make_unique<btRigidBody>(info);
    s.written = PoseOf(rb.gameObject()->transform());
    s.body->setWorldTransform(ToBt(Pose{s.written.position, s.written.rotation, glm::vec3(1)}, glm::vec3(0)));
    s.body->setUserIndex(kBodyObject);
    s.body->setUserPointer(&s);
    s.layer = rb.gameObject()->layer() & 31;
    if (rb.isKinematic_) {
        s.body->setCollisionFlags(s.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        s.body->setActivationState(DISABLE_DEACTIVATION);
    }
    // Must be set before addRigidBody, which otherwise gives the body the world's gravity.
    if (!rb.useGravity_) s.body->setFlags(s.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world_->addRigidBody(s.body.get(), int(1u << s.layer), -1);
    if (!rb.useGravity_) s.body->setGravity(btVector3(0, 0, 0));
    if (!rb.isKinematic_) {
        s.body->setLinearVelocity(physics::ToBt(v));
        s.body->setAngularVelocity(physics::ToBt(w));
    }
    s.dirty = false;
}

// Call after changing the gravity setting, which the constructor reads only once for a new world.
void World::ApplyGravity() {
    world_->setGravity(physics::ToBt(GlobalSettings().gravity));
    for (RigidBodyState* s : bodies_)
        if (s->body && !s->owner->useGravity_) s->body->setGravity(btVector3(0, 0, 0));
}

// --- stepping ----------------------------------------------------------------------

void World::Sync() {
    for (RigidBodyState* s : bodies_) {
        if (s->dirty || (s->owner->gameObject()->layer() & 31) != s->layer) RebuildBody(*s);
        const Pose now = PoseOf(s->owner->gameObject()->transform());
        // Step stores the pose it wrote in written, so the simulation's own moves don't count as
        // moves from outside.
        if (now == s->written) continue;
        // Moved by its transform (kinematic bodies always are): the body follows.
        s->written = now;
        btTransform t(physics::ToBt(now.rotation), physics::ToBt(now.position));
        s->body->setWorldTransform(t);
        s->body->setInterpolationWorldTransform(t);
        // A sleeping body is woken, or it would hang in the air where it was put.
        s->body->activate(true);
    }
    // Placing never adds or removes colliders: the list holds still.
    for (ColliderBody* b : colliders_) PlaceCollider(*b, false);
    syncedFrame_ = Time::frameCount();
}

// By default syncs at most once per frame, so transforms moved after that are not seen by further
// queries until the next frame or Step. With autoSyncTransforms each query syncs.
void World::SyncForQuery() {
    if (GlobalSettings().autoSyncTransforms || syncedFrame_ != Time::frameCount()) Sync();
}

void World::Step(float dt) {
    Sync();
    // Zero substeps makes Bullet advance by exactly dt in one go, without gathering leftover time
    // or interpolating.
    world_->stepSimulation(dt, 0);
    for (RigidBodyState* s : bodies_) {
        if (s->owner->isKinematic_ || !s->body) continue;
        const btTransform& t = s->body->getWorldTransform();
        Transform& tr = s->owner->gameObject()->transform();
        tr.SetPositionAndRotation(ToGlm(t.getOrigin()), ToGlm(t.getRotation()));
        // Read back from the transform rather than taken from Bullet, because the setter may round
        // and Sync compares exactly.
        s->written = PoseOf(tr);
    }
    // Carried colliders follow their moved objects now, so queries in the handlers below see the
    // new poses.
    for (ColliderBody* b : colliders_)
        if (b->rigidbody) PlaceCollider(*b, false);
    // Stays last, since handlers may add or remove colliders and bodies, which would upset the
    // loops above.
    DeliverTriggers();
}

namespace {

using Contact = TriggerContact;

void Send(ColliderBody* self, Collider* other, Contact kind) { SendTriggerContact(self->owner->gameObject(), kind, other); }

}  // namespace

void World::DeliverTriggers() {
    // Kept between steps: no allocation per step once they have grown.
    std::vector<std::pair<uint64_t, uint64_t>>& now = scratchPairs_;
    now.clear();
    for (int i = 0, n = dispatcher_->getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        ColliderBody* a = AsCollider(m->getBody0());
        ColliderBody* b = AsCollider(m->getBody1());
        if (!a || !b || !(a->trigger || b->trigger) || !Touching(*m)) continue;
        // Smaller id first, so a pair is the same value whichever way round Bullet reports it: 7
        // and 3 become (3, 7).
        now.emplace_back(std::min(a->id, b->id), std::max(a->id, b->id));
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());

    // One pass over both sorted lists: events in pair order.
    auto& events = scratchEvents_;
    events.clear();
    size_t i = 0, j = 0;
    // With now = (1,2), (3,4) and touching_ = (1,2), (2,5), this gives stay for (1,2), exit for
    // (2,5) and enter for (3,4).
    while (i < now.size() || j < touching_.size()) {
        if (j == touching_.size() || (i < now.size() && now[i] < touching_[j])) {
            events.push_back({now[i++], int(Contact::Enter)});
        } else if (i == now.size() || touching_[j] < now[i]) {
            events.push_back({touching_[j++], int(Contact::Exit)});
        } else {
            events.push_back({now[i++], int(Contact::Stay)});
            ++j;
        }
    }
    // Swapped before any handler runs, so a Remove made by a handler erases its pairs from the new
    // list.
    touching_.swap(now);
    for (const auto& [pair, k] : events) {
        const Contact kind = Contact(k);
        // A handler may have removed either collider.
        auto a = byId_.find(pair.first);
        auto b = byId_.find(pair.second);
        if (a == byId_.end() || b == byId_.end()) continue;
        ColliderBody* ca = a->second;
        ColliderBody* cb = b->second;
        Collider* colliderB = cb->owner;
        Send(ca, colliderB, kind);
        // Looked up again because the first handler may have removed either collider, which would
        // leave ca or cb dangling.
        if (byId_.count(pair.first) && byId_.count(pair.second)) Send(cb, ca->owner, kind);
    }
}

}  // namespace engine::physics

namespace engine {

// Calls the matching handler on each enabled component of the object; an inactive or destroyed
// object gets nothing. The shared pointers in the copy keep components alive even if a handler
// removes them.
void SendTriggerContact(GameObject* go, TriggerContact kind, Collider* other) {
    if (!go || go->IsDestroyed() || !go->activeInHierarchy()) return;
    // Handlers may add or remove components: walk a copy (small: the components of one object).
    const auto& list = go->components();
    constexpr size_t kInline = 16;
    std::shared_ptr<Component> inlineCopy[kInline];
    std::vector<std::shared_ptr<Component>> heapCopy;
    std::shared_ptr<Component>* copy = inlineCopy;
    if (list.size() > kInline) {
        heapCopy.assign(list.begin(), list.end());
        copy = heapCopy.data();
    } else {
        std::copy(list.begin(), list.end(), inlineCopy);
    }
    // The count is fixed before the first call, as list is the live container and may change size
    // while handlers run.
    for (size_t i = 0, n = list.size() > kInline ? heapCopy.size() : list.size(); i < n; ++i) {
        Component* c = copy[i].get();
        // Checked before every call, because an earlier handler may have destroyed or disabled
        // this component or deactivated the object.
        if (c->IsDestroyed() || !c->enabled() || !go->activeInHierarchy()) continue;
        switch (kind) {
            case TriggerContact::Enter: detail::SafeCall(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(other); }); break;
            case TriggerContact::Stay: detail::SafeCall(*c, "OnTriggerStay", [&] { c->OnTriggerStay(other); }); break;
            case TriggerContact::Exit: detail::SafeCall(*c, "OnTriggerExit", [&] { c->OnTriggerExit(other); }); break;
        }
    }
}

}  // namespace engine
