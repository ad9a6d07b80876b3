#pragma once
// Answering with a file: one "Range" per request (docs/serve.md), the body
// streamed from disk and spoiled as a Fault says. Used by salvo-serve and by
// the test server, so both answer ranges and faults alike.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "serve/fault_rules.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace serve {

struct FileAnswer {
    int status = 0;
    int64_t bytes = 0;  // body bytes announced
};

// Holds a stalled answer (the fault's stallFor, or until the caller lets go).
using StallHold = std::function<void(const Fault&)>;
// Waits between the bytes of a trickle; false when the server stops.
using Pause = std::function<bool(std::chrono::milliseconds)>;

// Answers with the regular file `file`, or 404 when it cannot be opened.
FileAnswer AnswerFile(const httplib::Request& req, httplib::Response& res, const std::filesystem::path& file,
                      const Fault* fault, StallHold hold, Pause pause = {});

// The attacks that replace an answer whatever it holds: a redirect to plain
// http (true when answered), and a body that goes on without end after
// `head` (the fault's `endless`).
bool AnswerRedirectHttp(const httplib::Request& req, httplib::Response& res, const Fault& fault);
void AnswerEndless(httplib::Response& res, std::string head, const std::string& contentType);

// Lets `handle` answer what the HTTP library would refuse itself before any
// handler runs (a Range header it cannot parse: such headers are ignored), and
// closes the connection after a request that cannot be read (400, 414).
void AnswerLibraryErrors(httplib::Server& server,
                         std::function<void(const httplib::Request&, httplib::Response&)> handle);

}  // namespace serve
