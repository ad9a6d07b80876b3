/*
 * Steps a state machine over animation clips without drawing anything. Update moves the state's
 * time, fires the events in the span just crossed and then takes at most one transition; Play and
 * Update both switch states through Enter. Events and behaviours run outside code that may switch
 * the state or destroy the animator, so the steps work on copies and check again after such calls.
 * Parameters of every kind are stored as floats in one map, which SetController fills from the
 * controller.
 */
#include "engine/anim/animator.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/json_check.h"
#include "engine/json_fields.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {
namespace {

// "speed", and "controller": the fields of an animator controller, inline.
void ReadAnimator(Animator& a, const rapidjson::Value& f, SceneReadContext& ctx) {
    const float speed = json::Float(f, "speed", a.speed);
    if (std::isfinite(speed)) a.speed = speed;
    else
        Log::Error("[Animator] " + ctx.self().name() + ": speed is not finite; it stays " + std::to_string(a.speed));
    json::FieldAudit::Note(f, "controller", json::FieldKind::Object);
    const auto controller = f.FindMember("controller");
    // A missing or null controller is a normal case and gives no error line.
    if (controller == f.MemberEnd() || controller->value.IsNull()) return;
    if (!controller->value.IsObject()) {
        Log::Error("[Animator] " + ctx.self().name() +
                   ": controller is not an object of controller fields; none is set");
        return;
    }
    auto c = std::make_shared<AnimatorController>();
    c->SetName(ctx.self().name());
    c->ReadFields(controller->value, "Animator of " + ctx.self().name());
    // Comes after ReadFields because SetController copies the parameter list as it stands;
    // parameters read later would not reach the animator.
    a.SetController(std::move(c));
}

constexpr int32_t kMaxLoopsPerFrame = 64;  // a tiny looping clip cannot stall the frame

// Turns a std::exception from a callback into an error line, so one failing behaviour or receiver
// does not keep the others from running.
template <class Call>
void Guarded(const char* what, Call call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::Error(std::string("[Animator] ") + what + " failed: " + e.what());
    }
}

// The first match wins, so a second state with the same name cannot be reached by name.
int32_t IndexOf(const AnimatorController& c, const std::string& name) {
    for (size_t i = 0; i < c.states.size(); ++i)
        if (c.states[i].name == name) return int32_t(i);
    return -1;
}

}  // namespace

void RegisterAnimator() { ComponentRegistry::Register<Animator>("Animator", ReadAnimator); }

bool AnimatorStateInfo::IsName(const std::string& n) const {
    return n == name || n == "Base Layer." + name;
}

// The returned reference holds only until the next AddState, which may move the whole vector.
AnimatorState& AnimatorController::AddState(std::string stateName, std::shared_ptr<AnimationClip> clip) {
    AnimatorState state;
    state.name = std::move(stateName);
    state.clip = std::move(clip);
    states.push_back(std::move(state));
    return states.back();
}

const AnimatorState* AnimatorController::FindState(const std::string& stateName) const {
    const int32_t i = IndexOf(*this, stateName);
    return i < 0 ? nullptr : &states[size_t(i)];
}

void AnimatorController::AddParameter(std::string paramName, AnimatorControllerParameterType type, float def) {
    parameters.push_back(AnimatorParameter{std::move(paramName), type, def});
}

int32_t Animator::StringToHash(const std::string& name) {
    // The unsigned CRC is kept as a signed number, so hashes with the top bit set are negative:
    // "123456789" gives 0xCBF43926, which is -873187034.
    return int32_t(crc32(0L, reinterpret_cast<const Bytef*>(name.data()), uInt(name.size())));
}

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    params_.clear();
    // With no current state, the next Update enters the default one. The old state's behaviours
    // get no OnStateExit here.
    currentIndex_ = -1;
    time_ = 0;
    if (!controller_) return;
    for (const auto& p : controller_->parameters) params_[p.name] = Param{p.type, p.defaultValue};
}

const AnimatorState* Animator::current() const {
    if (!controller_ || currentIndex_ < 0 || size_t(currentIndex_) >= controller_->states.size()) return nullptr;
    return &controller_->states[size_t(currentIndex_)];
}

Animator::Param* Animator::FindParam(const std::string& name, AnimatorControllerParameterType type, const char* op) {
    const auto it = params_.find(name);
    // A parameter of another kind is reported just like a missing one, so SetFloat on an Int
    // parameter changes nothing.
    if (it == params_.end() || it->second.type != type) {
        Log::Error(std::string("[Animator] ") + op + ": parameter '" + name + "' does not exist");
        return nullptr;
    }
    return &it->second;
}

const Animator::Param* Animator::FindParam(const std::string& name) const {
    const auto it = params_.find(name);
    return it == params_.end() ? nullptr : &it->second;
}

void Animator::SetFloat(const std::string& n, float v) {
    if (Param* p = FindParam(n, AnimatorControllerParameterType::Float, "SetFloat")) p->value = v;
}
void Animator::SetInteger(const std::string& n, int32_t v) {
    // Floats hold whole numbers exactly up to 16777216; beyond that an integer may read back
    // rounded.
    if (Param* p = FindParam(n, AnimatorControllerParameterType::Int, "SetInteger")) p->value = float(v);
}
void Animator::SetBool(const std::string& n, bool v) {
    if (Param* p = FindParam(n, AnimatorControllerParameterType::Bool, "SetBool")) p->value = v ? 1.0f : 0.0f;
}
void Animator::SetTrigger(const std::string& n) {
    if (Param* p = FindParam(n, AnimatorControllerParameterType::Trigger, "SetTrigger")) p->value = 1.0f;
}
void Animator::ResetTrigger(const std::string& n) {
    if (Param* p = FindParam(n, AnimatorControllerParameterType::Trigger, "ResetTrigger")) p->value = 0.0f;
}
// Reading is silent, unlike setting: an unknown name gives 0, and the kind is not checked, so a
// Bool reads as 1 or 0.
float Animator::GetFloat(const std::string& n) const {
    const Param* p = FindParam(n);
    return p ? p->value : 0.0f;
}
int32_t Animator::GetInteger(const std::string& n) const { return int32_t(GetFloat(n)); }
bool Animator::GetBool(const std::string& n) const { return GetFloat(n) != 0.0f; }

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t) const {
    const AnimatorState* s = current();
    if (!s) return {};
    const float length = s->clip ? s->clip->length : 0.0f;
    // The normalized time is not wrapped: 3 seconds into a 2-second clip gives 1.5. A state
    // without a clip stays at 0, so a transition with an exit time above 0 never leaves it.
    return AnimatorStateInfo{s->name,
                             StringToHash(s->name),
                             StringToHash("Base Layer." + s->name),
                             length > 0 ? float(time_ / length) : 0.0f,
                             length,
                             s->speed,
                             s->clip && s->clip->loop};
}

bool Animator::Play(const std::string& stateName, float normalizedTime) {
    const int32_t index = controller_ ? IndexOf(*controller_, stateName) : -1;
    if (index < 0) {
        Log::Error("[Animator] Play: no state named '" + stateName + "'");
        return false;
    }
    Enter(index, normalizedTime);
    return true;
}

void Animator::Enter(int32_t index, float normalizedTime) {
    if (const AnimatorState* old = current()) {
        // Taken before the index changes, so OnStateExit sees the old state with its final time.
        // Entering the state that is already current also runs exit and enter and sets the time
        // anew.
        const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
        const auto behaviours = old->behaviours;
        for (const auto& b : behaviours)
            if (b) Guarded("OnStateExit", [&] { b->OnStateExit(*this, info, 0); });
        if (IsDestroyed()) return;
    }
    currentIndex_ = index;
    const AnimatorState* s = current();
    const float length = s && s->clip ? s->clip->length : 0.0f;
    // Normalized time becomes seconds: 0.5 in a 4-second clip starts at 2. Without a clip the
    // start is 0.
    time_ = double(std::isfinite(normalizedTime) ? normalizedTime : 0.0f) * length;
    fresh_ = true;
    if (!s) return;
    const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
    const auto behaviours = s->behaviours;
    for (const auto& b : behaviours)
        if (b) Guarded("OnStateEnter", [&] { b->OnStateEnter(*this, info, 0); });
}

bool Animator::Holds(const AnimatorCondition& c) const {
    const Param* p = FindParam(c.parameter);
    // An unknown parameter fails the condition in every mode, IfNot and NotEqual included.
    if (!p) return false;
    switch (c.mode) {
        case AnimatorCondition::Mode::If: return p->value != 0.0f;
        case AnimatorCondition::Mode::IfNot: return p->value == 0.0f;
        case AnimatorCondition::Mode::Greater: return p->value > c.threshold;
        case AnimatorCondition::Mode::Less: return p->value < c.threshold;
        case AnimatorCondition::Mode::Equals: return p->value == c.threshold;
        case AnimatorCondition::Mode::NotEqual: return p->value != c.threshold;
    }
    return false;
}

const AnimatorTransition* Animator::ReadyTransition() const {
    const AnimatorState* s = current();
    if (!s) return nullptr;
    const float normalized = GetCurrentAnimatorStateInfo().normalizedTime;
    // List order is priority. The exit time is a threshold and not a moment in each loop: with
    // 0.75, a looping state at 1.2 passes at once. With an exit time and no conditions, all_of is
    // true and time alone decides.
    for (const auto& t : s->transitions) {
        if (t.hasExitTime && normalized < t.exitTime) continue;
        if (!t.hasExitTime && t.conditions.empty()) continue;  // would fire every frame
        if (std::all_of(t.conditions.begin(), t.conditions.end(), [&](const auto& c) { return Holds(c); })) return &t;
    }
    return nullptr;
}

void Animator::Deliver(const AnimationEvent& evt) {
    GameObject* go = gameObject();
    if (!go) return;
    bool received = false;
    const auto components = go->components();
    for (const auto& c : components) {
        auto* r = dynamic_cast<AnimationEventReceiver*>(c.get());
        if (!r || c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
        // The call stands before the "or", so later receivers still get the event after one has
        // taken it.
        Guarded("An animation event", [&] { received = r->ReceiveAnimationEvent(evt) || received; });
    }
    if (!received) Log::Error("[Animator] AnimationEvent '" + evt.functionName + "' has no receiver");
}

// Covers the times after `from` up to and including `to`, plus `from` itself when includeStart is
// set, so back-to-back frames do not fire an event twice. Time running backwards fires nothing.
void Animator::FireEvents(double from, double to, bool includeStart) {
    const AnimatorState* s = current();
    if (!s || !s->clip || to < from) return;
    const auto clip = s->clip;  // events may change the state
    const double length = clip->length;
    const int32_t state = currentIndex_;
    auto fire = [&](double lo, double hi, bool closedLow) {
        for (const AnimationEvent& e : clip->events) {
            if ((closedLow ? e.time >= lo : e.time > lo) && e.time <= hi) Deliver(e);
            if (IsDestroyed() || currentIndex_ != state) return false;
        }
        return true;
    };
    if (!clip->loop || length <= 0) {
        // Past the end of a clip that does not loop, `from` exceeds `end` and nothing more fires.
        // A clip of length 0 can fire only its events at 0, on the first step.
        const double end = std::min(to, length > 0 ? length : 0.0);
        if (from <= end) fire(from, end, includeStart);
        return;
    }
    const int64_t firstLoop = int64_t(std::floor(from / length));
    // With length 2, going from 1.5 to 4.5 covers loops 0 to 2: after 1.5 up to 2, then 0 to 2,
    // then 0 to 0.5. Beyond the cap events are dropped, while the state's time still moves on in
    // full.
    const int64_t lastLoop = std::min<int64_t>(int64_t(std::floor(to / length)), firstLoop + kMaxLoopsPerFrame);
    for (int64_t loop = firstLoop; loop <= lastLoop; ++loop) {
        const double base = double(loop) * length;
        const double lo = std::max(from, base) - base, hi = std::min(to, base + length) - base;
        if (!fire(lo, hi, includeStart || loop > firstLoop)) return;
    }
}

void Animator::Update() {
    if (!controller_ || controller_->states.empty()) return;
    if (!current()) {
        const int32_t first = controller_->defaultState.empty() ? 0 : IndexOf(*controller_, controller_->defaultState);
        Enter(first < 0 ? 0 : first, 0.0f);
        if (IsDestroyed() || !current()) return;
    }
    const float stateSpeed = current()->speed;
    double dt = double(Time::deltaTime()) * speed * stateSpeed;
    // One NaN or infinity added to time_ would stay there for the rest of the state.
    if (!std::isfinite(dt)) dt = 0;
    const double from = time_;
    time_ += dt;
    const bool start = fresh_;
    // Cleared before the events fire, because a handler that calls Play sets it again for the new
    // state.
    fresh_ = false;
    FireEvents(from, time_, start);
    if (IsDestroyed() || !current()) return;
    if (const AnimatorTransition* t = ReadyTransition()) {
        // Only the triggers named by the taken transition are used up, and before Enter, so a
        // trigger that a behaviour sets during the switch survives.
        for (const auto& c : t->conditions)
            if (auto it = params_.find(c.parameter);
                it != params_.end() && it->second.type == AnimatorControllerParameterType::Trigger)
                it->second.value = 0.0f;
        // Looked up before Enter, as `t` points into the state list, which a behaviour's callback
        // may change.
        const int32_t next = IndexOf(*controller_, t->destination);
        if (next < 0) Log::Error("[Animator] No state named '" + t->destination + "'");
        else Enter(next, 0.0f);
    }
}

}  // namespace engine
