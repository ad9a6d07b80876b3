// Animator controllers from their description (docs/assets.md): parameters,
// states with an inline clip, their behaviours and transitions. Lists are
// bounded; a part of the wrong kind is one error line naming where it is.
#include <cmath>
#include <map>
#include <string>

#include <rapidjson/document.h>

#include "engine/anim/animator_controller.h"
#include "engine/json_check.h"
#include "engine/log.h"

namespace engine {
namespace {

// Applies to each list by itself. The error text in List spells the number out, so the two have to
// change together.
constexpr rapidjson::SizeType kMaxEntries = 10000;

std::map<std::string, AnimatorBehaviours::Factory>& Factories() {
    // Built on first use, so registration during static initialization does not depend on the
    // order in which source files are initialized.
    static std::map<std::string, AnimatorBehaviours::Factory> factories;
    return factories;
}

// Reads fields into values that already hold their defaults, and leaves a value untouched when its
// field is unusable. `at` grows with the nesting, so an error can name a place such as
// fields.states[2].clip.length.
class Reader {
public:
    explicit Reader(const std::string& origin) : origin_(origin) {}

    void Bad(const std::string& at, const char* what) const {
        Log::Error("[AnimatorController] " + origin_ + ": " + at + " " + what);
    }
    const rapidjson::Value* Member(const rapidjson::Value& o, const char* key) const {
        json::FieldAudit::Note(o, key, json::FieldKind::Any);
        const auto it = o.FindMember(key);
        // Null counts as missing: both leave the default without an error line.
        return it == o.MemberEnd() || it->value.IsNull() ? nullptr : &it->value;
    }
    void String(const rapidjson::Value& o, const char* key, const std::string& at, std::string& out) const {
        if (const auto* v = Member(o, key)) {
            if (v->IsString()) out.assign(v->GetString(), v->GetStringLength());
            else
                Bad(at + "." + key, "is not a string; it keeps its default");
        }
    }
    // A finite number at or above `min`.
    void Float(const rapidjson::Value& o, const char* key, const std::string& at, float& out, float min) const {
        if (const auto* v = Member(o, key)) {
            // A value that is not a number becomes NAN, so the one finite check below refuses it
            // too. A `min` of -INFINITY means no lower bound and also selects the shorter message.
            const float f = v->IsNumber() ? float(v->GetDouble()) : NAN;
            if (std::isfinite(f) && f >= min) out = f;
            else
                Bad(at + "." + key, min > -INFINITY
                                        ? "is not a finite number of at least its minimum; it keeps its default"
                                        : "is not a finite number; it keeps its default");
        }
    }
    void Int(const rapidjson::Value& o, const char* key, const std::string& at, int32_t& out) const {
        if (const auto* v = Member(o, key)) {
            // A number written as 3.0 is a double to RapidJSON and is refused here.
            if (v->IsInt()) out = v->GetInt();
            else
                Bad(at + "." + key, "is not a 32-bit integer; it keeps its default");
        }
    }
    void Bool(const rapidjson::Value& o, const char* key, const std::string& at, bool& out) const {
        if (const auto* v = Member(o, key)) {
            if (v->IsBool()) out = v->GetBool();
            else
                Bad(at + "." + key, "is not a boolean; it keeps its default");
        }
    }
    // Each entry of a bounded list.
    template <class Each>
    void List(const rapidjson::Value& o, const char* key, const std::string& at, Each each) const {
        const auto* v = Member(o, key);
        if (!v) return;
        if (!v->IsArray()) return Bad(at + "." + key, "is not a list; it is left out");
        // An oversized list is dropped whole and not cut to the limit. The index in an error path
        // counts entries as written, including those left out.
        if (v->Size() > kMaxEntries) return Bad(at + "." + key, "holds more than 10000 entries; it is left out");
        for (rapidjson::SizeType i = 0; i < v->Size(); ++i)
            each((*v)[i], at + "." + key + "[" + std::to_string(i) + "]");
    }

    void Parameter(const rapidjson::Value& v, const std::string& at, AnimatorController& c) const {
        if (!v.IsObject()) return Bad(at, "is not an object; it is left out");
        AnimatorParameter p;
        String(v, "name", at, p.name);
        int32_t type = int32_t(p.type);
        Int(v, "type", at, type);
        // Checked before the cast, so that only declared kinds reach the enum. A missing type
        // keeps the default, 1 (float).
        if (type != 1 && type != 3 && type != 4 && type != 9)
            return Bad(at + ".type", "is not 1 (float), 3 (int), 4 (bool) or 9 (trigger); the parameter is left out");
        p.type = AnimatorControllerParameterType(type);
        // The default is a number for every kind: a bool parameter that starts out true needs 1,
        // as a JSON true is refused and leaves 0.
        Float(v, "default", at, p.defaultValue, -INFINITY);
        c.parameters.push_back(std::move(p));
    }
    std::shared_ptr<AnimationClip> Clip(const rapidjson::Value& v, const std::string& at) const {
        if (!v.IsObject()) {
            Bad(at, "is not an object; the state has no clip");
            return nullptr;
        }
        auto clip = std::make_shared<AnimationClip>();
        String(v, "name", at, clip->name);
        // Zero is allowed; the animator then plays the clip as one that does not loop, whatever
        // "loop" says.
        Float(v, "length", at, clip->length, 0.0f);
        Bool(v, "loop", at, clip->loop);
        // Events stay in the order written, and FireEvents walks them in that order: if one step
        // crosses both, an event at 0.5 listed before one at 0.2 fires first. An event timed past
        // the clip's length does not fire.
        List(v, "events", at, [&](const rapidjson::Value& e, const std::string& w) {
            if (!e.IsObject()) return Bad(w, "is not an object; it is left out");
            AnimationEvent evt;
            Float(e, "time", w, evt.time, 0.0f);
            String(e, "functionName", w, evt.functionName);
            String(e, "stringParameter", w, evt.stringParameter);
            Float(e, "floatParameter", w, evt.floatParameter, -INFINITY);
            Int(e, "intParameter", w, evt.intParameter);
            clip->AddEvent(std::move(evt));
        });
        return clip;
    }
    void Transition(const rapidjson::Value& v, const std::string& at, AnimatorState& state) const {
        if (!v.IsObject()) return Bad(at, "is not an object; it is left out");
        AnimatorTransition t;
        // Not checked against the states here, since the destination may be a state further down
        // the list. The animator reports an unknown one when the transition is taken.
        String(v, "destination", at, t.destination);
        Bool(v, "hasExitTime", at, t.hasExitTime);
        // Values above 1 are valid: 2.5 waits for two and a half plays of the clip.
        Float(v, "exitTime", at, t.exitTime, 0.0f);
        List(v, "conditions", at, [&](const rapidjson::Value& c, const std::string& w) {
            if (!c.IsObject()) return Bad(w, "is not an object; it is left out");
            AnimatorCondition cond;
            int32_t mode = int32_t(cond.mode);
            Int(c, "mode", w, mode);
            // The modes run from 1 to 7 with no 5, so the gap needs its own test before the cast.
            if (mode < 1 || mode > 7 || mode == 5)
                return Bad(w + ".mode",
                           "is not 1 (if), 2 (if not), 3 (greater), 4 (less), 6 (equals) or 7 (not equal); "
                           "the condition is left out");
            cond.mode = AnimatorCondition::Mode(mode);
            String(c, "parameter", w, cond.parameter);
            Float(c, "threshold", w, cond.threshold, -INFINITY);
            t.conditions.push_back(std::move(cond));
        });
        state.transitions.push_back(std::move(t));
    }
    void State(const rapidjson::Value& v, const std::string& at, AnimatorController& c) const {
        if (!v.IsObject()) return Bad(at, "is not an object; it is left out");
        // Added first and filled in place. The reference stays valid because nothing below adds
        // another state to the controller.
        AnimatorState& state = c.AddState("");
        String(v, "name", at, state.name);
        // Has no lower bound: 0 holds the state's time still, and a negative speed runs it
        // backwards, where no events fire.
        Float(v, "speed", at, state.speed, -INFINITY);
        if (const auto* clip = Member(v, "clip")) state.clip = Clip(*clip, at + ".clip");
        List(v, "behaviours", at, [&](const rapidjson::Value& b, const std::string& w) {
            // Make is asked once for each name listed on each state. The result belongs to the
            // controller's state, so the animators that play this controller share it.
            auto behaviour = b.IsString() ? AnimatorBehaviours::Make(b.GetString()) : nullptr;
            if (behaviour) state.behaviours.push_back(std::move(behaviour));
            else
                Bad(w, "names no registered behaviour; it is left out");
        });
        List(v, "transitions", at, [&](const rapidjson::Value& t, const std::string& w) { Transition(t, w, state); });
    }

private:
    // Only a reference, so the string has to outlive the reader; ReadFields keeps its reader no
    // longer than the call.
    const std::string& origin_;
};

}  // namespace

void RegisterAnimatorController() {
    DataAssetRegistry::Register<AnimatorController>(
        "AnimatorController",
        [](AnimatorController& c, const rapidjson::Value& fields) { c.ReadFields(fields, c.GetName()); });
}

// Registering a name again replaces its factory. States read earlier keep the behaviours they
// already have.
void AnimatorBehaviours::Register(const std::string& name, Factory factory) { Factories()[name] = std::move(factory); }

std::shared_ptr<StateMachineBehaviour> AnimatorBehaviours::Make(const std::string& name) {
    const auto it = Factories().find(name);
    // A name registered with an empty factory gives null too, since calling an empty std::function
    // would throw.
    return it == Factories().end() || !it->second ? nullptr : it->second();
}

void AnimatorController::ReadFields(const rapidjson::Value& fields, const std::string& origin) {
    if (!fields.IsObject()) return;
    const Reader r(origin);
    r.String(fields, "name", "fields", name);
    r.String(fields, "defaultState", "fields", defaultState);
    // Entries are appended, so reading into a controller that already has parameters or states
    // adds to them.
    r.List(fields, "parameters", "fields",
           [&](const rapidjson::Value& v, const std::string& at) { r.Parameter(v, at, *this); });
    r.List(fields, "states", "fields",
           [&](const rapidjson::Value& v, const std::string& at) { r.State(v, at, *this); });
    // Has to wait until the states are read. Clearing an unknown name lets the animator fall back
    // to state 0.
    if (!defaultState.empty() && !FindState(defaultState)) {
        r.Bad("fields.defaultState", "names no state; the first state is the default");
        defaultState.clear();
    }
}

}  // namespace engine
