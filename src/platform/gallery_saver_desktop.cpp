#include <filesystem>

#include "engine/application.h"
#include "platform/gallery_saver.h"
#include "platform/png_writer.h"
#include "platform/sdk_event_log.h"
#include "util/log.h"

namespace {

// Both names become parts of a path, so a separator or a dot name could lead out of the Gallery
// folder. "shot.png" passes; "", ".." and "a/b.png" do not.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

class DesktopGallerySaver final : public GallerySaver {
public:
    void SaveImageToGallery(const engine::Texture2D& image, const std::string& album, const std::string& fileName,
                            std::function<void(bool)> done) override {
        const bool saved = Save(image, album, fileName);
        // Refused and failed saves are recorded too, with saved false.
        SdkEventLog::Append("gallery", "SaveImageToGallery",
                            {{"album", album}, {"fileName", fileName}, {"saved", saved}});
        if (done) done(saved);
    }

private:
    static bool Save(const engine::Texture2D& image, const std::string& album, const std::string& fileName) {
        if (!IsPlainName(album) || !IsPlainName(fileName)) {
            util::LogError("[Gallery] not a plain album or file name: {0}/{1}", album, fileName);
            return false;
        }
        std::error_code ec;
        const std::filesystem::path folder =
            std::filesystem::path(engine::Application::PersistentDataPath()) / "Gallery" / album;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            util::LogError("[Gallery] cannot create {0}: {1}", folder.string(), ec.message());
            return false;
        }
        return WritePngFile(image, (folder / fileName).string());
    }
};

}  // namespace

std::unique_ptr<GallerySaver> MakeDesktopGallerySaver() { return std::make_unique<DesktopGallerySaver>(); }
