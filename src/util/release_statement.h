#pragma once
// The studio's signed word on one release: which version it is, which remote
// manifest (its SHA-256 and size) belongs to it, and until when it may be
// installed, on which platform. It travels in the version record ("ReleaseStatement" and its
// Ed25519 signature "StatementSignature"), so a game checks it before it
// trusts any other field of the record, at no extra request. The text is
// signed byte for byte; it is a few lines, strictly in this order:
//
//   salvo-release 1
//   version 1001010
//   platform android
//   manifest-size 18342
//   manifest-sha256 <64 lowercase hex digits>
//   expires 1767225600          (optional: seconds since 1970, UTC)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace release_statement {

struct Statement {
    int32_t version = 0;   // main x 10000 + sub
    std::string platform;  // the release's platform folder: "android", "ios", ...
    uint64_t manifestSize = 0;
    std::string manifestSha256;
    std::optional<int64_t> expires;  // none: the statement does not expire

    std::string ToText() const;
    // The failure says what is wrong with the text.
    static util::Result<Statement> Parse(std::string_view text);
};

// The statement's text when its signature (Base64) verifies by one of the
// keys and the text reads as a statement; the failure is one line's reason.
util::Result<Statement> Verify(const std::vector<std::string>& keys, std::string_view text, std::string_view signature);

}  // namespace release_statement
