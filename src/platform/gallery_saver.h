#pragma once
// The gallery-saving plug-in: puts an image into the device's photo gallery.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/texture.h"

class GallerySaver {
public:
    virtual ~GallerySaver() = default;
    // Saves `image` as `fileName` in `album`; `done` gets whether permission was
    // granted (and so the image saved), within the call or later on the main thread.
    virtual void SaveImageToGallery(const engine::Texture2D& image, const std::string& album,
                                    const std::string& fileName, std::function<void(bool)> done) = 0;
};

// Writes the image as PNG to <writable data folder>/Gallery/<album>/<fileName>
// and answers at once. A name that is not a plain file name (a path, "..") is
// one error line and false. The call is recorded in the SDK event log
// (sdk "gallery").
std::unique_ptr<GallerySaver> MakeDesktopGallerySaver();
