#pragma once
// The files of the project `salvo new` writes (docs/getting-started.md walks
// through them): the two scenes, a main module and a second one, a bundle with
// a text asset, an effect, a sound and its clip, project.json and settings.json.
#include <string>
#include <vector>

struct StarterFile {
    std::string path;  // below the project folder
    std::string bytes;
};

// `name` tags the scripts' lines ("[mygame] ..."): letters, digits, '_' and '-'.
std::vector<StarterFile> StarterProject(const std::string& name);
