// An HTTP answer's status and header lines and its body, fed to the client's
// curl callbacks the way curl hands them on (no network), for a download into a
// file and for a stream into the update's partial-file handler.
// Input: a first byte choosing the kind and whether a partial file is resumed,
// then lines; a line starting with '\x01' is body bytes, any other is a header
// line (its "\n" included). Whatever the answer: the file is opened once and
// closed, and a successful answer leaves exactly the bytes it announced in place.
#include <filesystem>
#include <fstream>

#include "engine/net/disk_writer.h"
#include "engine/net/transfer.h"
#include "engine/net/transfer_io.h"
#include "fuzz_support.h"
#include "update/download_file_handler.h"

namespace fs = std::filesystem;
using namespace engine::net;

namespace {

size_t OpenFiles() {
    size_t count = 0;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) ++count;
    return count;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    if (size < 1) return 0;
    const bool stream = data[0] & 1;
    const bool resume = data[0] & 2;
    const std::string input = fuzz::Text(data + 1, size - 1);
    const fs::path dir = fuzz::FreshDir("http_answer");
    const std::string partial = "0123456789";

    auto t = std::make_shared<Transfer>();
    t->url = "https://fuzz.invalid/file.bin";
    std::shared_ptr<DownloadFileHandler> handler;
    if (stream) {
        t->kind = TransferKind::Stream;
        handler = std::make_shared<DownloadFileHandler>(dir.string(), "file.bin");
        if (resume) std::ofstream(handler->pathName(), std::ios::binary) << partial;
        handler = std::make_shared<DownloadFileHandler>(dir.string(), "file.bin");
        t->receiver = handler;
        if (resume) t->options.rangeFrom = handler->nowLength();
    } else {
        t->kind = TransferKind::File;
        t->file = dir / "file.bin";
        if (resume) {
            std::ofstream(t->file, std::ios::binary) << partial;
            t->options.rangeFrom = static_cast<int64_t>(partial.size());
        }
    }
    const size_t filesBefore = OpenFiles();
    transfersInFlight.fetch_add(1);  // as the client counts a transfer it starts

    std::string body;
    bool stopped = false;
    for (size_t start = 0; start < input.size() && !stopped;) {
        size_t end = input.find('\n', start);
        end = end == std::string::npos ? input.size() : end + 1;
        std::string line = input.substr(start, end - start);
        start = end;
        if (!line.empty() && line[0] == '\x01') {
            line.erase(0, 1);
            if (line.empty()) continue;
            stopped = OnWrite(line.data(), 1, line.size(), t.get()) != line.size();
            // A redirect's body is skipped; the final answer's is kept.
            if (!stopped && t->response.started && t->response.status < 400) body += line;
        } else {
            stopped = OnHeader(line.data(), 1, line.size(), t.get()) != line.size();
        }
    }
    FinishTransfer(*t, stopped ? CURLE_WRITE_ERROR : CURLE_OK);
    {
        std::unique_lock lock(t->doneMutex);
        t->doneSignal.wait(lock, [&] { return t->done.load(); });
    }
    DiskWriter::Instance().Drain();
    if (OpenFiles() != filesBefore) fuzz::Fail();  // a file left open

    if (t->error != HttpError::None || t->status.load() >= 300) return 0;
    const int32_t status = t->status.load();
    if (!stream) {
        const bool resumed = resume && status == 206;
        if (fs::exists(t->file) && Read(t->file) != (resumed ? partial : "") + body) fuzz::Fail();
    } else if (handler->IsDone()) {
        const bool resumed = resume && status == 206;
        if (Read(handler->finalPath()) != (resumed ? partial : "") + body) fuzz::Fail();
    }
    return 0;
}
