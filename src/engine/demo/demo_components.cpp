// Components of the engine demo scene: a mover that logs its position and a
// spawner whose frame task makes short-lived objects.
#include <string>

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/json_fields.h"
#include "engine/log.h"
#include "engine/task.h"
#include "engine/time.h"

namespace engine::demo {
namespace {

// std::snprintf cuts the text to the buffer, so very large coordinates lose their end rather than
// overrun it.
std::string Vec(const glm::vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

// Moves its object in a straight line and adds up frame time to decide when to log the position.
class DemoMover : public Component {
public:
    glm::vec3 velocity{1.0f, 0.0f, 0.0f};
    float logEvery = 0.5f;  // seconds

    void Start() override { Log::Info("[demo] " + gameObject()->name() + " starts at " + Vec(transform()->position())); }
    void Update() override {
        // Velocity is in units per second along the world axes; scaling by the frame's delta makes
        // the distance covered independent of the frame rate.
        transform()->Translate(velocity * Time::deltaTime(), Space::World);
        sinceLog_ += Time::deltaTime();
        // The small tolerance absorbs float rounding, as sums of 1/60 may end just short of 0.5
        // and log a frame late. Resetting to 0 drops any overshoot: with frames of 0.2 s and
        // logEvery 0.5, a line comes every 0.6 s.
        if (sinceLog_ + 1e-6f >= logEvery) {
            sinceLog_ = 0;
            Log::Info("[demo] frame " + std::to_string(Time::frameCount()) + ": " + gameObject()->name() + " at " +
                      Vec(transform()->position()));
        }
    }
    void OnDestroy() override { Log::Info("[demo] " + gameObject()->name() + " destroyed"); }

private:
    float sinceLog_ = 0;
};

// Start launches a single frame task that creates all the shots, so deactivating the object ends
// the spawning.
class DemoSpawner : public Component {
public:
    float interval = 0.5f;
    float lifetime = 0.75f;
    int32_t count = 3;

    void Start() override { StartCoroutine(Spawn()); }

private:
    Task<> Spawn() {
        for (int32_t i = 0; i < count; ++i) {
            // The wait comes first: with the defaults, shots appear about 0.5, 1.0 and 1.5 seconds
            // after the start. A count of 0 or less creates none.
            co_await WaitForSeconds(interval);
            auto shot = GameObject::Create("Shot" + std::to_string(i), transform());
            // Awake may run inside AddComponent, but Start and Update come later, so the values
            // set below are in place before the first move.
            auto* mover = shot->AddComponent<DemoMover>();
            mover->velocity = glm::vec3(0, 0, 4);
            mover->logEvery = lifetime;
            Log::Info("[demo] frame " + std::to_string(Time::frameCount()) + ": " + gameObject()->name() + " spawned " +
                      shot->name());
            // The destruction is delayed and does not hold up the loop. With the defaults a shot
            // outlives the next spawn by 0.25 s, so two can exist at once.
            Destroy(shot, lifetime);
        }
        Log::Info("[demo] " + gameObject()->name() + " is done spawning");
    }
};

}  // namespace

void RegisterDemoComponents() {
    // Each reader passes the current value as the fallback, so a field left out keeps the class's
    // default.
    ComponentRegistry::Register<DemoMover>("DemoMover", [](DemoMover& c, const rapidjson::Value& f, SceneReadContext&) {
        c.velocity = json::Vec3(f, "velocity", c.velocity);
        c.logEvery = json::Float(f, "logEvery", c.logEvery);
    });
    ComponentRegistry::Register<DemoSpawner>("DemoSpawner",
                                             [](DemoSpawner& c, const rapidjson::Value& f, SceneReadContext&) {
                                                 c.interval = json::Float(f, "interval", c.interval);
                                                 c.lifetime = json::Float(f, "lifetime", c.lifetime);
                                                 c.count = json::Int(f, "count", c.count);
                                             });
}
}  // namespace engine::demo
