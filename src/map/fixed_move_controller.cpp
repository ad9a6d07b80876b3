/*
 * Carries an object along a path of points, one curved segment at a time, and turns it towards its
 * course. Move takes the path and puts the object on its first point; Update then calls Step until
 * Arrive marks the end or Reset drops the path. MoveNextPoint loads a segment into _nowLine, and
 * NextCurvePoint turns the distance passed in it, _passDis, into a point to aim at. Callbacks run
 * in the middle of this work and may reset the mover or start another move, so each is copied
 * before its call, and code after it must not count on the old path.
 */
#include "map/fixed_move_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/motion.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "map/map_data_bezier.h"
#include "util/log.h"

namespace {

void ReadFields(FixedMoveController& m, const rapidjson::Value& f, engine::SceneReadContext&) {
    m.speed = engine::json::Float(f, "speed", m.speed);
    m.turnSpeed = engine::json::Float(f, "turnSpeed", m.turnSpeed);
    m.rollDistance = engine::json::Float(f, "rollDistance", m.rollDistance);
    m.isVehicleCtrl = engine::json::Bool(f, "isVehicleCtrl", m.isVehicleCtrl);
}

// Squared distance under which two points are the same point.
constexpr float kSamePoint = 9.99999944e-11f;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The first point of `line` holding a number that is not finite, or -1.
int32_t FirstNonFinitePoint(const MapPath& line) {
    // Dereferences the points, so Move calls this only once it has ruled out null ones.
    for (size_t i = 0; i < line.size(); ++i) {
        const MapPathPoint& p = *line[i];
        bool ok = Finite(p.sp) && std::isfinite(p.dist) && std::isfinite(p.speed);
        for (const glm::vec3& c : p.ctrlPs) ok = ok && Finite(c);
        if (!ok) return int32_t(i);
    }
    return -1;
}

// Leaves the height out, so the result has no pitch: from (0, 5, 0) to (3, 0, 4) it looks along
// (3, 0, 4).
glm::quat FlatLook(const glm::vec3& from, const glm::vec3& to) {
    return engine::motion::LookRotation(glm::vec3(to.x - from.x, 0.0f, to.z - from.z));
}

}  // namespace

namespace map {
void RegisterFixedMoveController() {
    engine::ComponentRegistry::Register<FixedMoveController>("FixedMoveController", ReadFields);
}
}  // namespace map

// The callback is stored before the path is checked, so a path that cannot be followed still
// reports its arrival. A missing or empty path does so without an error line.
void FixedMoveController::Move(const std::optional<MapPath>& line, float totalDist, std::function<void()> callback) {
    onEventCallBack = std::move(callback);
    bool usable =
        line && !line->empty() && std::none_of(line->begin(), line->end(), [](const auto& p) { return p == nullptr; });
    if (line && !line->empty() && !usable)
        util::LogError("[FixedMoveController] {0}: the path holds an empty point; nothing to follow", name());
    // A number that is not finite would carry the object (and all that follows it) to nowhere.
    if (const int32_t bad = usable ? FirstNonFinitePoint(*line) : -1; bad >= 0) {
        util::LogError("[FixedMoveController] {0}: path point {1} holds a number that is not finite; nothing to follow",
                       name(), bad);
        usable = false;
    }
    if (!std::isfinite(totalDist)) {
        float sum = 0;
        if (usable)
            for (const auto& p : *line) sum += p->dist;
        util::LogError(
            "[FixedMoveController] {0}: totalDist {1} is not finite; the sum of the points' dist ({2}) is used", name(),
            totalDist, sum);
        totalDist = sum;
    }
    if (!usable) {
        // Nothing to follow: the mover is where the path ends.
        _line.clear();
        _nowLine.clear();
        _destIndex = 0;
        _passDis = 0;
        // Makes GetLeftPathLen give 0: for a totalDist of 50, (0 + 50 - 50) / 50 * 100.
        _totalLen = _totalPassDis = totalDist;  // nothing ahead
        _started = true;
        // Comes last, as the callback may start a new move whose state must not be overwritten.
        Arrive();
        return;
    }
    _line = *line;
    _totalLen = totalDist;
    _endPoint = _line.back()->sp;
    _lastPoint = transform()->position();
    StartLine();
}

// The flags and counters are set before MoveNextPoint because that runs the pass callback; set
// afterwards, they would undo a Reset made there. A path of one point has no segment and arrives
// at once.
void FixedMoveController::StartLine() {
    if (_line.empty()) return;
    engine::Transform* t = transform();
    t->SetPosition(_line.front()->sp);
    _destIndex = 0;
    _totalPassDis = 0;  // a new path starts with nothing passed, whether or not Reset ran
    _started = true;
    _reached = false;
    if (!MoveNextPoint()) {
        Arrive();
        return;
    }
    if (_line.empty()) return;  // the pass callback reset the mover
    const auto [c, unusedT] = NextCurvePoint(_passDis + speed * engine::Time::deltaTime());
    const glm::vec3 p = t->position();
    if (_line.front()->banRotation) return;
    // With the second point at the same x and z there is no flat course, so a vehicle keeps its
    // rotation.
    if (isVehicleCtrl && _line.size() >= 2 && _line[1]->sp.x == p.x && _line[1]->sp.z == p.z) return;
    t->SetRotation(engine::motion::RotateTowards(t->rotation(), FlatLook(p, c), turnSpeed * engine::Time::deltaTime()));
}

// Adds the whole length of the segment being entered to _totalPassDis. With dist values 10, 20, 0
// the first call gives 10 and aims at point 1, the second gives 30 and aims at point 2, the third
// finds no further point and returns false. True does not mean the path is still there: the
// callback may have cleared it.
bool FixedMoveController::MoveNextPoint() {
    _nowLine.clear();
    _nowLineLen = 0;
    _passDis = 0;
    _totalPassDis += _line[size_t(_destIndex)]->dist;
    ++_destIndex;
    if (size_t(_destIndex) >= _line.size()) return false;
    _destPoint = _line[size_t(_destIndex)]->sp;
    const MapPathPoint& left = *_line[size_t(_destIndex) - 1];
    _nowLine.push_back(left.sp);
    _nowLine.insert(_nowLine.end(), left.ctrlPs.begin(), left.ctrlPs.end());
    _nowLine.push_back(_destPoint);
    _nowLineLen = left.dist;
    if (onPassPointCallBack) {
        const auto callback = onPassPointCallBack;  // the callback may replace itself
        callback(int32_t(left.type));
    }
    return true;
}

// The share t of the segment's length picks the curve point, but height runs straight between the
// two ends, whatever the control points' heights. At 5 of 20, t is 0.25, and a climb from 2 to 6
// gives 3.
std::tuple<glm::vec3, float> FixedMoveController::NextCurvePoint(float dis) const {
    const glm::vec3 own = transform()->position();
    if (_nowLine.empty()) return {own, 0.0f};
    // A segment of no length is over at once.
    const float t = _nowLineLen > 0 ? std::min(dis / _nowLineLen, 1.0f) : 1.0f;
    const auto [p, found] = MapDataBezier::BezierOrder(_nowLine, t);
    if (!found) return {own, t};
    const float y0 = _nowLine.front().y, y1 = _nowLine.back().y;
    return {glm::vec3(p.x, y0 + t * (y1 - y0), p.z), t};
}

// _reached is set before the callback, since a move started there clears it again.
void FixedMoveController::Arrive() {
    _reached = true;
    roll = false;
    if (onEventCallBack) {
        const auto callback = onEventCallBack;  // it may start the next move
        callback();
    }
}

// Where a step would fall short of the curve (a tight bend, the mover ahead of
// the curve point), take further steps along it, a few at most.
void FixedMoveController::LookAheadOnCurve(float step, glm::vec3& c, float& t) {
    const glm::vec3 p = transform()->position();
    const float g = glm::dot(p - _lastPoint, p - _lastPoint);
    float h = glm::dot(c - _lastPoint, c - _lastPoint);
    for (int32_t i = 0;;) {
        // A mover ahead of its aim gets up to three extra steps (i of 0, 1, 2). An aim nearer than
        // one step is pushed on regardless of i, until it is far enough or the segment ends.
        if (!((i <= 2 && g > h) || glm::length(c - p) < step)) break;
        const float before = _passDis;
        _passDis += step;
        if (_passDis == before) break;  // too small to advance in float: the step is spent
        std::tie(c, t) = NextCurvePoint(_passDis + step);
        if (t <= 0) break;
        ++i;
        h = glm::dot(c - _lastPoint, c - _lastPoint);
        if (t >= 1) break;
    }
}

// Turns on the flat first, then pitches anything but a vehicle. Each of the two turns may use the
// full maxDegrees. _destIndex must name a point of the path.
void FixedMoveController::TurnAlong(const glm::vec3& c, float time) {
    engine::Transform* tr = transform();
    const glm::vec3 p = tr->position();
    const glm::vec3 d(c.x - p.x, 0.0f, c.z - p.z);
    if (_line[size_t(_destIndex)]->banRotation) return;
    if (isVehicleCtrl && d == glm::vec3(0.0f)) return;
    const float maxDegrees = turnSpeed * time;
    // A course whose length overflows a float has no direction: no turn then.
    const glm::quat heading =
        engine::motion::RotateTowards(tr->rotation(), engine::motion::LookRotation(d), maxDegrees);
    if (!Finite(heading)) return;
    tr->SetRotation(heading);
    if (isVehicleCtrl || c.y == p.y) return;
    const float a = engine::motion::AngleBetween(glm::vec3(d.x, c.y - p.y, d.z), d);
    const glm::vec3 euler = engine::Transform::QuatToEuler(tr->rotation());
    // A climb sets x to -a and a descent to a; the other two angles are kept.
    const glm::quat pitched = engine::Transform::EulerToQuat({c.y > p.y ? -a : a, euler.y, euler.z});
    if (const glm::quat r = engine::motion::RotateTowards(tr->rotation(), pitched, maxDegrees); Finite(r))
        tr->SetRotation(r);
}

void FixedMoveController::Step(float time) {
    if (_line.empty() || _destIndex <= 0 || size_t(_destIndex) >= _line.size()) return;  // nothing under way
    const float pointSpeed = _line[size_t(_destIndex)]->speed;
    // A point's own speed wins unless it is 0: with 0 there, speed 5 and time 0.02, the step is
    // 0.1.
    const float step = (pointSpeed != 0 ? pointSpeed : speed) * time;
    if (!std::isfinite(step)) {
        util::LogError("[FixedMoveController] {0}: a step of {1} is not finite; the mover stays", name(), step);
        return;
    }
    auto [c, t] = NextCurvePoint(_passDis + step);
    if (step > 0 && _passDis != 0 && t > 0 && t < 1) LookAheadOnCurve(step, c, t);
    TurnAlong(c, time);
    engine::Transform* tr = transform();
    // Updated only now because LookAheadOnCurve measures from the position before the previous
    // step.
    _lastPoint = tr->position();
    const glm::vec3 now = engine::motion::MoveTowards(_lastPoint, c, step);
    const float moved = glm::length(now - _lastPoint);
    // Points so far apart that their distance overflows a float lead nowhere.
    if (!Finite(now) || !std::isfinite(moved)) {
        util::LogError("[FixedMoveController] {0}: the path leads beyond finite coordinates; the move stops", name());
        _started = false;
        return;
    }
    tr->SetPosition(now);
    // Counts the distance really covered, which is shorter than step when the aim was nearer.
    _passDis += moved;
    if (glm::length(now - _destPoint) < 0.01f) {
        if (!MoveNextPoint()) Arrive();
        return;
    }
    // Tells the last stretch by position, not by index. roll keeps the callback to one call until
    // Arrive clears it.
    const glm::vec3 toEnd = _destPoint - _endPoint;
    if (glm::dot(toEnd, toEnd) < kSamePoint && !roll && glm::length(now - _endPoint) <= rollDistance) {
        roll = true;
        if (onNearEndCallBack) {
            const auto callback = onNearEndCallBack;
            callback();
        }
    }
}

// Percentage of the path still ahead. _totalPassDis already holds the whole current segment, so
// its rest is added back, with 0.8 of _passDis taken off. With _totalLen 30, a first segment of 10
// and 5 passed: (10 - 4 + 30 - 10) / 30 * 100, about 86.7.
float FixedMoveController::GetLeftPathLen() const {
    if (_totalLen <= 0) return 0;  // no length to measure against
    const float segment = _destIndex >= 1 && size_t(_destIndex) <= _line.size() ? _line[size_t(_destIndex) - 1]->dist : 0;
    return (std::max(segment - 0.8f * _passDis, 0.0f) + (_totalLen - _totalPassDis)) / _totalLen * 100.0f;
}

// Drops the arrival callback without calling it; the pass and near-end callbacks stay set, and the
// object stays where it is.
void FixedMoveController::Reset() {
    onEventCallBack = nullptr;
    _line.clear();
    _destIndex = 0;
    _nowLine.clear();
    _nowLineLen = _passDis = _totalPassDis = 0;
    _started = _reached = false;
}

void FixedMoveController::Update() {
    if (_started && !_reached && !_paused) Step(engine::Time::deltaTime());
}
