#include "serve/file_answer.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "serve/byte_range.h"

namespace serve {
namespace {

constexpr size_t kChunk = 256 * 1024;

// Held through a shared_ptr and not to be copied, as each copy would close the same handle. The
// file closes when the last owner goes, which also covers the early returns in AnswerFile. The
// fault is stored by value because the caller's pointer need not outlive AnswerFile, and first is
// the file position of the body's byte 0.
struct FileBody {
    std::FILE* file = nullptr;
    int64_t first = 0;
    Fault fault;
    ~FileBody() {
        if (file) std::fclose(file);
    }
};

void Text(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body + "\n", "text/plain");
}

}  // namespace

bool AnswerRedirectHttp(const httplib::Request& req, httplib::Response& res, const Fault& fault) {
    if (!fault.redirectHttp) return false;
    res.set_header("Location", "http://" + req.get_header_value("Host") + req.target);
    Text(res, 302, "moved to plain http (injected)");
    return true;
}

void AnswerEndless(httplib::Response& res, std::string head, const std::string& contentType) {
    res.status = 200;
    auto text = std::make_shared<std::string>(std::move(head));
    res.set_chunked_content_provider(contentType, [text](size_t offset, httplib::DataSink& sink) {
        if (offset < text->size()) return sink.write(text->data() + offset, text->size() - offset);
        static const std::string filler(kChunk, ' ');
        return sink.write(filler.data(), filler.size());
    });
}

FileAnswer AnswerFile(const httplib::Request& req, httplib::Response& res, const std::filesystem::path& file,
                      const Fault* fault, StallHold hold, Pause pause) {
    // Ranges are answered here, so the library must not cut the body again.
    const_cast<httplib::Request&>(req).ranges.clear();
    std::error_code ec;
    auto body = std::make_shared<FileBody>();
    const int64_t size = std::filesystem::is_regular_file(file, ec) ? static_cast<int64_t>(std::filesystem::file_size(file, ec)) : -1;
    if (size >= 0 && !ec) body->file = std::fopen(file.c_str(), "rb");
    if (!body->file) {
        Text(res, 404, "not found");
        return {404, 0};
    }
    if (fault && AnswerRedirectHttp(req, res, *fault)) return {302, 0};
    if (fault && fault->endless) {
        std::string head(static_cast<size_t>(size), '\0');
        if (std::fread(head.data(), 1, head.size(), body->file) != head.size()) head.clear();
        AnswerEndless(res, std::move(head), "application/octet-stream");
        return {200, -1};
    }
    res.set_header("Accept-Ranges", "bytes");
    ByteRange range{ByteRange::Kind::Whole, 0, size - 1};
    const std::string rangeHeader = req.get_header_value("Range");
    if (!rangeHeader.empty() && !(fault && fault->ignoreRange)) range = ParseByteRange(rangeHeader, size);
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        Text(res, 416, "range not satisfiable");
        return {416, 0};
    }
    if (range.kind == ByteRange::Kind::Whole) range = {ByteRange::Kind::Whole, 0, size - 1};
    res.status = range.kind == ByteRange::Kind::Partial ? 206 : 200;
    if (res.status == 206)
        res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) +
                                            "/" + std::to_string(size));
    const int64_t length = std::max<int64_t>(0, range.length());
    if (length == 0) {
        res.set_content("", "application/octet-stream");
        return {res.status, 0};
    }
    body->first = range.first;
    if (fault) body->fault = *fault;
    if (!pause)
        pause = [](std::chrono::milliseconds wait) {
            std::this_thread::sleep_for(wait);
            return true;
        };
    res.set_content_provider(static_cast<size_t>(length), "application/octet-stream",
                             [body, hold, pause](size_t offset, size_t remaining, httplib::DataSink& sink) {
                                 const Fault& f = body->fault;
                                 const int64_t at = static_cast<int64_t>(offset);
                                 if (f.stallAfter >= 0 && at >= f.stallAfter) {
                                     if (hold) hold(f);
                                     return false;
                                 }
                                 if (f.dropAfter >= 0 && at >= f.dropAfter) return false;
                                 size_t n = std::min(remaining, kChunk);
                                 if (f.trickle.count() > 0) {
                                     if (offset > 0 && !pause(f.trickle)) return false;
                                     n = 1;
                                 }
                                 const int64_t limit = f.stallAfter >= 0 ? f.stallAfter : f.dropAfter;
                                 if (limit >= 0) n = std::min(n, static_cast<size_t>(limit - at));
                                 std::string chunk(n, '\0');
                                 if (std::fseek(body->file, static_cast<long>(body->first + at), SEEK_SET) != 0)
                                     return false;
                                 if (std::fread(chunk.data(), 1, n, body->file) != n) return false;
                                 if (f.wrongBytes)
                                     std::transform(chunk.begin(), chunk.end(), chunk.begin(),
                                                    [](char c) { return static_cast<char>(~c); });
                                 return sink.write(chunk.data(), n);
                             });
    return {res.status, length};
}

void AnswerLibraryErrors(httplib::Server& server,
                         std::function<void(const httplib::Request&, httplib::Response&)> handle) {
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [handle = std::move(handle)](const httplib::Request& req, httplib::Response& res) {
            using Answer = httplib::Server::HandlerResponse;
            // Our own error answers carry a body; the library's own carry none.
            if (!res.body.empty() || res.content_length_ != 0) return Answer::Unhandled;
            if (res.status == 416 && req.has_header("Range")) {
                // The library refuses Range headers it cannot parse before any
                // handler runs; such headers are to be ignored, and "Bytes=" is
                // as good as "bytes=".
                res = httplib::Response();
                // The request keeps its Range header, so a handler that ends in AnswerFile has it
                // judged by ParseByteRange instead of the library.
                handle(req, res);
                return Answer::Handled;
            }
            if (res.status == 400 || res.status == 414) {
                // A request that could not be read leaves nothing to keep the
                // connection for. The library closes it only when a provider
                // fails, so the answer is sent whole and the provider then ends it.
                const int status = res.status;
                // Shared with the provider, which runs after this handler has returned.
                auto text = std::make_shared<std::string>(status == 400 ? "bad request\n" : "request line too long\n");
                res = httplib::Response();
                res.status = status;
                res.set_header("Connection", "close");
                res.set_content_provider(text->size(), "text/plain",
                                         [text](size_t offset, size_t, httplib::DataSink& sink) {
                                             if (offset < text->size())
                                                 sink.write(text->data() + offset, text->size() - offset);
                                             return false;
                                         });
                return Answer::Handled;
            }
            return Answer::Unhandled;
        }));
}

}  // namespace serve
