#pragma once
// Streams a download into a partial file beside its destination and moves it
// into place when the content is complete. The partial file grows across
// attempts and app runs, so a new handler resumes from its length.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/http_client.h"

class DownloadFileHandler final : public engine::net::StreamReceiver {
public:
    static constexpr size_t kReceiveBufferSize = 204800;

    // keepDatas: also keep every received byte in memory for DownloadDatas();
    // off by default, so large files are not held twice.
    DownloadFileHandler(std::string saveFilePath, std::string fileName, bool keepDatas = false);

    // Size of the file, 0 when it does not exist.
    static int64_t GetFileLength(const std::string& path);

    int64_t sumLength() const { return _sumLength.load(); }
    int64_t nowLength() const { return _nowLength.load(); }
    double downloadProgress() const;
    bool IsDone() const { return isDone.load(); }
    std::vector<uint8_t> DownloadDatas() const;  // empty unless keepDatas
    const std::string& pathName() const { return _pathName; }
    std::string finalPath() const { return _saveFilePath + "/" + _fileName; }
    // Why the handler stopped the download or dropped its partial file; empty otherwise.
    std::string failure() const;

    // Notifications from the HTTP client, one at a time on its thread.
    bool ReceiveResponse(const engine::net::ResponseInfo& info) override;
    void ReceiveContentLength(int64_t contentLength);
    bool ReceiveData(const uint8_t* data, size_t length) override;
    void CompleteContent() override;

private:
    void RestartFromZero();
    void Fail(std::string reason);

    std::string _saveFilePath;
    std::string _fileName;
    std::string _postfix = ".temp";
    std::string _pathName;
    std::atomic<int64_t> _sumLength{0};
    std::atomic<int64_t> _nowLength{0};
    std::atomic<bool> isDone{false};
    const bool _keepDatas;
    mutable std::mutex _mutex;  // _datas and _failure
    std::vector<uint8_t> _datas;
    std::string _failure;
};
