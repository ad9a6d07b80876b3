#pragma once
// The states of an animator: named states with a clip, a speed, behaviours told
// of entry and exit, and transitions on parameters, triggers and exit time.
// Shared by every animator that plays it; behaviours are shared too.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/fwd.h>

#include "engine/anim/animation_clip.h"
#include "engine/data_asset.h"

namespace engine {

class Animator;

struct AnimatorStateInfo {
    std::string name;
    int32_t shortNameHash = 0;
    int32_t fullPathHash = 0;  // "Base Layer.<name>"
    float normalizedTime = 0.0f;  // clip times played; 1.0 is the end of one play
    float length = 0.0f;          // clip length in seconds
    float speed = 1.0f;
    bool loop = false;
    bool IsName(const std::string& n) const;
};

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int32_t /*layer*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int32_t /*layer*/) {}
};

enum class AnimatorControllerParameterType : int32_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorCondition {
    enum class Mode : int32_t { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };
    Mode mode = Mode::If;
    std::string parameter;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions{};  // all must hold
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalized time
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1.0f;
    std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultValue = 0.0f;
};

// A data asset ("AnimatorController", docs/assets.md), so content ships it in
// bundles; scene files may also carry one inline in an Animator's fields.
class AnimatorController final : public DataAsset {
public:
    static constexpr const char* kAssetTypeName = "AnimatorController";

    std::string name;
    std::vector<AnimatorState> states;
    std::vector<AnimatorParameter> parameters;
    std::string defaultState;  // the first state when empty

    AnimatorState& AddState(std::string stateName, std::shared_ptr<AnimationClip> clip = nullptr);
    const AnimatorState* FindState(const std::string& stateName) const;
    void AddParameter(std::string paramName, AnimatorControllerParameterType type, float defaultValue = 0.0f);

    // The states, parameters and default state from a description's fields; a
    // malformed part is one error line naming where it is (`origin` first) and is
    // left out or keeps its default.
    void ReadFields(const rapidjson::Value& fields, const std::string& origin);
};

// Behaviours that content names on states ("behaviours": ["StateMachineBridge"]),
// registered by the floor that defines them.
class AnimatorBehaviours final {
public:
    using Factory = std::function<std::shared_ptr<StateMachineBehaviour>()>;
    static void Register(const std::string& name, Factory factory);
    // Null for a name never registered.
    static std::shared_ptr<StateMachineBehaviour> Make(const std::string& name);
};

}  // namespace engine
