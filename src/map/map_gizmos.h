#pragma once
// The battle map's gizmos: its rooms and their points, the spawn points, the
// covers, the room paths as their Bezier curves, and every path mover's route
// (the part behind it dim, the part ahead bright). Maps are shown once loaded.
class MapData;

namespace map {

// MapData::Load notes the map here (kept weakly: an unloaded map disappears).
void NoteLoadedMap(const MapData& map);

}  // namespace map
