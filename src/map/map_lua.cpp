// The map's records, path mover and components as scripts see them.
// Scripts have no quaternions: camera rotations travel as Euler angles.
#include "engine/transform.h"
#include "lua/lua_class.h"
#include "map/fixed_move_controller.h"
#include "map/lua/finite_field.h"
#include "map/map_data.h"
#include "map/map_data_bezier.h"
#include "map/map_main_raw_image_ani.h"
#include "util/log.h"

// Classes with fields that go through FiniteField are kept in named variables, because that helper
// takes the class object as an argument and cannot be part of a call chain. It is also given the
// class name as text, so renaming a class means changing both places.
SALVO_LUA_MODULE(map) {
    using map_lua::Finite;
    using map_lua::FiniteField;
    // Scripts use the names given here, so the spellings are part of the interface: Refesh calls
    // Refresh. The image has a getter only and is null until Start has found the RawImage. Writing
    // moveTime or moveX does not update speed or tartX; calling Move does.
    lua::Class<MapMainRawImageAni>("MapMainRawImageAni")
        .Base<engine::Component>()
        .Field("isPlay", &MapMainRawImageAni::isPlay)
        .Field("moveTime", &MapMainRawImageAni::moveTime)
        .Field("pastTime", &MapMainRawImageAni::pastTime)
        .Field("tartX", &MapMainRawImageAni::tartX)
        .Field("moveX", &MapMainRawImageAni::moveX)
        .Field("speed", &MapMainRawImageAni::speed)
        .Property("image", [](const MapMainRawImageAni& a) { return a.image.get(); })
        .Method("Move", &MapMainRawImageAni::Move, "moveTime, moveX")
        .Method("Refesh", &MapMainRawImageAni::Refresh);

    // An enumerator added to one of these enums in map_records.h stays unknown to scripts until it
    // is listed here too.
    lua::Enum<MapPointType>("MapPointType",
                            {{"Player", MapPointType::Player}, {"Enemy", MapPointType::Enemy}, {"Gate", MapPointType::Gate}});
    // Enemy is 0 here but 1 in MapPointType, so the numbers of the two enums must not be mixed.
    lua::Enum<MapPointShowType>("MapPointShowType", {{"Enemy", MapPointShowType::Enemy},
                                                     {"Zombie", MapPointShowType::Zombie},
                                                     {"Tong", MapPointShowType::Tong}});
    lua::Enum<MapPointCoverType>("MapPointCoverType", {{"Crouch", MapPointCoverType::Crouch},
                                                       {"Stand", MapPointCoverType::Stand},
                                                       {"Crawl", MapPointCoverType::Crawl}});
    lua::Enum<MapPathPointType>("MapPathPointType", {{"Normal", MapPathPointType::Normal},
                                                     {"Cross", MapPathPointType::Cross},
                                                     {"Crawl", MapPathPointType::Crawl}});
    lua::Enum<MapBlindageDurabilityType>("MapBlindageDurabilityType", {{"Normal", MapBlindageDurabilityType::Normal},
                                                                       {"Hard", MapBlindageDurabilityType::Hard}});

    // Durability returns the enum as a plain integer (Hard is 1). GetObject searches the scene by
    // path on each call, so its result can change as scene objects come and go.
    lua::Class<MapBlindage>("MapBlindage")
        .Constructor<>()
        .Field("name", &MapBlindage::name)
        .Field("id", &MapBlindage::id)
        .Field("durability", &MapBlindage::durability)
        .Field("hierarchy", &MapBlindage::hierarchy)
        .Method("Durability", &MapBlindage::Durability)
        .Method("GetObject", &MapBlindage::GetObject);

    using SetCamera = MapPoint::SetCamera;
    lua::Class<SetCamera> setCamera("MapPoint.SetCamera");
    // The rotation is stored as a quaternion and converted on each read and write. The angles read
    // back may therefore differ from those written while meaning the same rotation, and changing a
    // component of the returned value does not reach the camera; the whole property has to be
    // assigned.
    setCamera.Constructor<>()
        .Property(
            "cameraRot", [](const SetCamera& s) { return engine::Transform::QuatToEuler(s.cameraRot); },
            [](SetCamera& s, const glm::vec3& euler) {
                // Checked before the conversion, since the sine and cosine of an infinite or NaN
                // angle are NaN and would spoil the whole quaternion.
                if (Finite(euler)) s.cameraRot = engine::Transform::EulerToQuat(euler);
                else
                    util::LogError(
                        "[MapPoint.SetCamera] cameraRot: a value that is not finite is refused; the field keeps its "
                        "value");
            })
        .Method(
            "SetCameraData",
            [](SetCamera& s, const glm::vec3& pos, const glm::vec3& euler) {
                // Both parts are checked before either is written, so a bad angle cannot leave the
                // new position paired with the old rotation.
                if (Finite(pos) && Finite(euler)) s.SetCameraData(pos, engine::Transform::EulerToQuat(euler));
                else
                    util::LogError(
                        "[MapPoint.SetCamera] SetCameraData: a pose that is not finite is refused; the pose is kept");
            },
            "pos, euler");
    FiniteField(setCamera, "MapPoint.SetCamera", "cameraPos", &SetCamera::cameraPos);

    lua::Class<MapPoint> point("MapPoint");
    FiniteField(point, "MapPoint", "pos", &MapPoint::pos);
    FiniteField(point, "MapPoint", "rotation", &MapPoint::rotation);
    // blindage and blindageGroup are indexes; changing them does not affect Blindage or
    // BlindageGroup until Init runs with the cover list. The BlindageGroup lambda returns a copy
    // of the list, so adding to it leaves the point unchanged, though the covers in it are shared.
    // GetEntityHierarchyByIdx counts from zero, unlike a Lua table.
    point.Constructor<>()
        .Field("type", &MapPoint::type)
        .Field("showType", &MapPoint::showType)
        .Field("cover", &MapPoint::cover)
        .Field("cameraSet", &MapPoint::cameraSet)
        .Field("right", &MapPoint::right)
        .Field("id", &MapPoint::id)
        .Field("blindage", &MapPoint::blindage)
        .Field("vehicle", &MapPoint::vehicle)
        .Field("blindageGroup", &MapPoint::blindageGroup)
        .Field("entityHierarchy", &MapPoint::entityHierarchy)
        .Method("Init", &MapPoint::Init, "blindageList")
        .Method("Blindage", &MapPoint::Blindage)
        .Method("BlindageGroup", [](const MapPoint& p) { return p.BlindageGroup(); })
        .Method("GetEntityHierarchyByIdx", &MapPoint::GetEntityHierarchyByIdx, "idx")
        .Method("Cover", &MapPoint::Cover);

    // Init is wrapped because a member pointer carries no default arguments; a repeated id found
    // through this call is logged with an empty map name. AddPoint and RemovePoint change only the
    // points list, so GetPoint answers from the old index until Init runs again.
    lua::Class<MapSpawn>("MapSpawn")
        .Constructor<>()
        .Field("name", &MapSpawn::name)
        .Field("points", &MapSpawn::points)
        .Method(
            "Init", [](MapSpawn& s, const MapBlindageList& blindages) { s.Init(blindages); }, "blindages")
        .Method("AddPoint", &MapSpawn::AddPoint, "point")
        .Method("RemovePoint", &MapSpawn::RemovePoint, "id")
        .Method("GetPoint", &MapSpawn::GetPoint, "id");

    // Every member that holds floats goes through FiniteField, including each vector list; type
    // and banRotation cannot hold a value that is not finite and use a plain Field.
    lua::Class<MapPathPoint> pathPoint("MapPathPoint");
    pathPoint.Constructor<>();
    FiniteField(pathPoint, "MapPathPoint", "sp", &MapPathPoint::sp);
    FiniteField(pathPoint, "MapPathPoint", "ctrlPs", &MapPathPoint::ctrlPs);
    pathPoint.Field("type", &MapPathPoint::type);
    FiniteField(pathPoint, "MapPathPoint", "dist", &MapPathPoint::dist);
    pathPoint.Field("banRotation", &MapPathPoint::banRotation);
    FiniteField(pathPoint, "MapPathPoint", "speed", &MapPathPoint::speed);

    // path and totalDist are independent fields: a script that changes the path has to set the new
    // length itself.
    lua::Class<MapRoomPath> roomPath("MapRoomPath");
    roomPath.Constructor<>();
    FiniteField(roomPath, "MapRoomPath", "totalDist", &MapRoomPath::totalDist);
    roomPath.Field("path", &MapRoomPath::path).Field("id", &MapRoomPath::id);

    // spawn is the stored index and GetSpawn the group that Init found for it, so writing spawn
    // has no effect on GetSpawn until Init runs again. Init returns false when it finds no group.
    lua::Class<MapRoom> room("MapRoom");
    room.Constructor<>()
        .Field("id", &MapRoom::id)
        .Field("spawn", &MapRoom::spawn)
        .Field("point", &MapRoom::point)
        .Field("gate", &MapRoom::gate)
        .Field("paths", &MapRoom::paths);
    FiniteField(room, "MapRoom", "pos", &MapRoom::pos);
    FiniteField(room, "MapRoom", "rot", &MapRoom::rot);
    room.Method("Init", &MapRoom::Init, "spawnList, blindageList")
        .Method("GetSpawn", &MapRoom::GetSpawn)
        .Method("Visit", &MapRoom::Visit, "b")
        .Method("IsVisited", &MapRoom::IsVisited);

    // Start is registered twice so that scripts can call it with or without a room index; each
    // lambda fixes one argument count. No constructor is registered, unlike for the records above.
    lua::Class<MapData>("MapData")
        .Base<engine::DataAsset>()
        .Field("blindages", &MapData::blindages)
        .Field("spawns", &MapData::spawns)
        .Field("rooms", &MapData::rooms)
        .Field("sceneName", &MapData::sceneName)
        .Field("scenePath", &MapData::scenePath)
        .Field("hasVehicle", &MapData::hasVehicle)
        .Method("Start", [](MapData& m) { m.Start(); })
        .Method(
            "Start", [](MapData& m, int32_t idx) { m.Start(idx); }, "idx")
        .Method("MoveNext", &MapData::MoveNext)
        .Method("CurrentRoom", &MapData::CurrentRoom)
        .Method("CurrentRoomPath", &MapData::CurrentRoomPath)
        .Method("CheckMapData", &MapData::CheckMapData);

    // The vector parameter holds the points for the length of the call. The result is passed on
    // whole: in C++ it is a tuple whose first element is the point on the curve.
    lua::Class<MapDataBezier>("MapDataBezier")
        .Static(
            "BezierOrder",
            [](const std::vector<glm::vec3>& points, float t) { return MapDataBezier::BezierOrder(points, t); },
            "points, time");

    lua::Class<MapEditorNodeObject>("MapEditorNodeObject").Base<engine::Component>();

    lua::Class<FixedMoveController> mover("FixedMoveController");
    mover.Base<engine::Component>();
    FiniteField(mover, "FixedMoveController", "speed", &FixedMoveController::speed);
    FiniteField(mover, "FixedMoveController", "turnSpeed", &FixedMoveController::turnSpeed);
    // The callbacks are functions rather than numbers, so they are plain fields.
    mover.Field("onPassPointCallBack", &FixedMoveController::onPassPointCallBack)
        .Field("onNearEndCallBack", &FixedMoveController::onNearEndCallBack);
    FiniteField(mover, "FixedMoveController", "rollDistance", &FixedMoveController::rollDistance);
    // Contiune is the name scripts must use for Continue.
    mover.Field("isVehicleCtrl", &FixedMoveController::isVehicleCtrl)
        .Method("Move", &FixedMoveController::Move, "line, totalDist, callback")
        .Method("Stop", &FixedMoveController::Stop)
        .Method("Contiune", &FixedMoveController::Continue)
        .Method("Reset", &FixedMoveController::Reset)
        .Method("Step", &FixedMoveController::Step, "time")
        .Method("GetLeftPathLen", &FixedMoveController::GetLeftPathLen)
        .Method("Pause", &FixedMoveController::Pause)
        .Method("Resume", &FixedMoveController::Resume);
}
