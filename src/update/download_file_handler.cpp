#include "update/download_file_handler.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// "a.b.zip" -> "a.b"; a name without "." keeps all of it, so "data" -> "data.temp".
std::string WithoutLastExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The partial file beside the final one. A name that itself ends in the
// partial suffix ("notes.temp") would make both the same file, and moving it
// into place would delete it: such a name keeps all of it ("notes.temp.temp").
std::string PartialName(const std::string& fileName, const std::string& postfix) {
    std::string partial = WithoutLastExtension(fileName) + postfix;
    return partial == fileName ? fileName + postfix : partial;
}

}  // namespace

DownloadFileHandler::DownloadFileHandler(std::string saveFilePath, std::string fileName, bool keepDatas)
    : _saveFilePath(std::move(saveFilePath)), _fileName(std::move(fileName)), _keepDatas(keepDatas) {
    _pathName = _saveFilePath + "/" + PartialName(_fileName, _postfix);
    _nowLength = GetFileLength(_pathName);
}

int64_t DownloadFileHandler::GetFileLength(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return 0;
    auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

double DownloadFileHandler::downloadProgress() const {
    int64_t sum = sumLength();
    return sum == 0 ? 0.0 : static_cast<double>(nowLength()) / static_cast<double>(sum);
}

std::vector<uint8_t> DownloadFileHandler::DownloadDatas() const {
    std::lock_guard lock(_mutex);
    return _datas;
}

std::string DownloadFileHandler::failure() const {
    std::lock_guard lock(_mutex);
    return _failure;
}

void DownloadFileHandler::Fail(std::string reason) {
    std::lock_guard lock(_mutex);
    _failure = std::move(reason);
}

void DownloadFileHandler::RestartFromZero() {
    std::error_code ec;
    fs::remove(_pathName, ec);
    _nowLength = 0;
}

bool DownloadFileHandler::ReceiveResponse(const engine::net::ResponseInfo& info) {
    if (info.status == 416) {
        // Nothing left to send from our offset: either the partial file is
        // already whole (it was not moved into place last time), or it does
        // not belong to this resource and must not be resumed again.
        if (info.totalLength >= 0 && info.totalLength == nowLength()) {
            _sumLength = nowLength();
            CompleteContent();
        } else {
            RestartFromZero();
            Fail("the partial file does not fit the resource; it was discarded");
        }
        return true;
    }
    if (info.status >= 400) return true;
    // The server ignored the range and sends the whole body: appending it
    // would corrupt the file.
    if (info.status != 206 && nowLength() > 0) RestartFromZero();
    if (info.contentLength >= 0) ReceiveContentLength(info.contentLength);
    return true;
}

void DownloadFileHandler::ReceiveContentLength(int64_t contentLength) {
    // A range answer announces only the remaining bytes.
    _sumLength = contentLength + nowLength();
}

bool DownloadFileHandler::ReceiveData(const uint8_t* data, size_t length) {
    if (!data || length == 0) return true;
    // Open, append, close per chunk: an interruption loses at most this chunk.
    std::FILE* f = std::fopen(_pathName.c_str(), "ab");
    bool written = f && std::fwrite(data, 1, length, f) == length;
    if (f && std::fclose(f) != 0) written = false;
    if (!written) {
        Fail("cannot write " + _pathName);
        return false;
    }
    if (_keepDatas) {
        std::lock_guard lock(_mutex);
        _datas.insert(_datas.end(), data, data + length);
    }
    _nowLength += static_cast<int64_t>(length);
    return true;
}

void DownloadFileHandler::CompleteContent() {
    std::error_code ec;
    if (!fs::exists(_pathName, ec)) {
        // An empty body: the final file is empty too.
        std::FILE* f = std::fopen(_pathName.c_str(), "ab");
        if (f) std::fclose(f);
    }
    const std::string target = finalPath();
    fs::remove(target, ec);
    fs::rename(_pathName, target, ec);
    if (ec) {
        Fail("cannot move " + _pathName + " to " + target + ": " + ec.message());
        return;
    }
    isDone = true;
}
