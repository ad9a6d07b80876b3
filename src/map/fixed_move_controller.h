#pragma once
// Carries its scene object along a map path (MapPathPoint list), segment by
// segment: the horizontal course follows each segment's Bezier curve, the
// height changes linearly, the heading turns at a limited rate and, outside
// vehicle mode, the body pitches with the slope. Reports every point it
// leaves, once when it nears the end, and arrival. Each frame it steps by the
// frame's time while it runs; scripts may also drive it with Step.
#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "map/map_records.h"

class FixedMoveController : public engine::Cloneable<FixedMoveController> {
public:
    float speed = 1;        // distance per second where a segment sets none
    float turnSpeed = 200;  // degrees per second, turning and pitching
    std::function<void()> onEventCallBack;            // arrival; set by Move
    std::function<void(int32_t)> onPassPointCallBack;  // a point was left: its MapPathPointType
    std::function<void()> onNearEndCallBack;           // within rollDistance of the end
    float rollDistance = 0;
    bool isVehicleCtrl = false;
    bool roll = false;  // the near-end callback has fired (cleared on arrival)

    // Follows `line` (the path's total length `totalDist`) and calls `callback`
    // on arrival. An absent or empty line arrives at once.
    void Move(const std::optional<MapPath>& line, float totalDist, std::function<void()> callback);
    void Stop() { _started = false; }
    void Continue() { _started = true; }
    void Reset();
    // Advances by `time` seconds of travel.
    void Step(float time);
    // Percentage of the path still ahead.
    float GetLeftPathLen() const;
    void Pause() { _paused = true; }
    void Resume() { _paused = false; }

    void Update() override;

    bool started() const { return _started; }
    bool reached() const { return _reached; }
    bool paused() const { return _paused; }
    int32_t destIndex() const { return _destIndex; }
    // The path being followed (empty before Move and after arrival's reset).
    const MapPath& line() const { return _line; }

private:
    void StartLine();
    bool MoveNextPoint();
    // The curve point `dis` along the current segment and its parameter t.
    std::tuple<glm::vec3, float> NextCurvePoint(float dis) const;
    void Arrive();
    void LookAheadOnCurve(float step, glm::vec3& c, float& t);
    void TurnAlong(const glm::vec3& c, float time);

    MapPath _line;
    int32_t _destIndex = 0;
    glm::vec3 _destPoint{0.0f};
    glm::vec3 _lastPoint{0.0f};
    glm::vec3 _endPoint{0.0f};
    std::vector<glm::vec3> _nowLine;
    float _nowLineLen = 0;
    float _passDis = 0;
    float _totalPassDis = 0;
    float _totalLen = 0;
    bool _started = false;
    bool _reached = false;
    bool _paused = false;
};
