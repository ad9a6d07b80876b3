#pragma once
// An animation clip as the animator plays it headless: a length, whether it
// loops, and the animation events it fires at their times.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {

// Fired by a clip at `time`: delivered by function name to the components of
// the animator's object (AnimationEventReceiver).
struct AnimationEvent {
    float time = 0.0f;  // seconds into the clip
    std::string functionName{};
    std::string stringParameter{};
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    std::shared_ptr<Object> objectReferenceParameter{};
};

class AnimationClip final {
public:
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
    std::vector<AnimationEvent> events;

    void AddEvent(AnimationEvent e) { events.push_back(std::move(e)); }
};

// A component that takes animation events by name; true when it has that function.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual bool ReceiveAnimationEvent(const AnimationEvent& evt) = 0;
};

}  // namespace engine
