#pragma once
// Copies packaged resources out of the app archive (the ".apk", itself a ZIP
// archive, whose packaged data folder is no real folder) into the cache folder
// "act_cache" of the writable data folder. Three ways: the shipped packs one
// by one, every pack from the inner archive "bundlezip" in one sequential
// pass, or one packaged file over HTTP. Large copies are spread over frames so
// the boot screen keeps drawing. Each file is written to a temporary name and
// renamed when whole, so an interrupted copy never passes for an extracted file.
// Main thread only; every operation with progress is a frame task.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/task.h"
#include "manifest/xmanifest.h"
#include "update/updater.h"

class ZipArchive;

class ProcessPackRes final {
public:
    // (stage, progress): ExternalRes, CheckDataIntegrity, DiskFull or Unknow.
    using Callback = std::function<void(Updater::UpdateStage stage, float progress)>;
    // Receives the target path, whether or not a file was written there.
    using FileCallback = std::function<void(const std::string& path)>;

    static constexpr const char* ACT_CACHE = "act_cache";
    static constexpr int32_t MAX_LZMA_COUNT = 50;
    static constexpr size_t kCopyBufferSize = 1232896;
    static std::string& BundleZipName();
    static std::string& BundleLZMASubfix();
    // Writable data folder/"act_cache".
    static std::string& OutCachePath();

    // The instance of the root in force, made from the engine's folders on first use.
    static ProcessPackRes& Instance();
    // Makes the instance again from the engine's folders as they are now (tests, restart).
    static void Reset();

    // True when OutCachePath/"manifest" exists.
    bool CheckFatOut() const;
    // Counts the base packs already in the cache; extracts only the missing
    // ones when more than a third is there, otherwise everything.
    engine::Task<> CheckDataIntegrity(Callback callback);
    // The one-by-one extraction as an independent frame task, without progress.
    void MoveResOutOfPack();
    engine::Task<> MoveResOutOfPackSync(Callback callback);
    // The shipped manifest, then every file of the inner archive.
    engine::Task<> MoveZipResOutOfPack(Callback callback);
    // One entry from the packaged data folder inside the app archive.
    engine::Task<> ExternalZipFile(std::shared_ptr<XManifest::Entry> entry, bool isReplaceForce);
    engine::Task<> ExternalZipFile(std::shared_ptr<XManifest::Entry> entry, FileCallback callback, bool isReplaceForce);
    void DeleteAllCache();
    // The third way, a packaged file fetched by URL (where the packaged data
    // folder is reachable over HTTP); kept when already in the cache.
    engine::Task<> ExternalZipFileUseWWW(std::string url, std::string fileName, FileCallback callback);

    // What the instance was made from.
    const std::string& rootPath() const { return _rootPath; }
    const std::string& dataPath() const { return _dataPath; }
    static const std::string& packPathPrefix();

private:
    struct Shared;
    static Shared& Paths();
    ProcessPackRes();
    static void InitializeStatics();

    // The core of the single-file family: one entry of an archive into OutCachePath.
    engine::Task<> ExternalZipFile(std::string archivePath, std::string fileName, bool isReplaceForce,
                                   FileCallback callback);
    engine::Task<> ExternalZipFileStreaming(std::shared_ptr<XManifest::Entry> entry);
    engine::Task<> ExternalZipFat();
    engine::Task<> InternalMoveResOutOfPack(Callback callback);
    engine::Task<> InternalMoveZipResOutOfPack(Callback callback, std::vector<std::string> missing);
    bool PackagedDataInsideArchive() const;
    // Path of an entry inside the app archive: prefix / its place in the packaged data folder.
    static std::string InArchive(const std::string& name);

    std::string _rootPath;
    std::string _jarPrefix = "jar:";
    std::string _filePrefix = "file://";
    std::string _dataPath;
};
