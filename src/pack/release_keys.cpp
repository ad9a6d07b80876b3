/*
 * Makes an Ed25519 key pair as two files in one folder and reads either half back as checked text.
 * Generation first makes sure of the folder, then refuses if either file name is taken, and only
 * then creates the pair, writing the private file before the public one. Both readers load the
 * whole file and check it with the key code, so a caller gets usable text or a failure that starts
 * with the path.
 */
#include "pack/release_keys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/build_keys.h"
#include "util/release_signature.h"

namespace pack {
namespace fs = std::filesystem;

namespace {

// Created exclusively with the given mode, so no other user can ever read it.
util::Status WriteNew(const fs::path& path, const std::string& text, mode_t mode) {
    // O_EXCL refuses a name that exists, even as a dangling link, so a file that appears after the
    // caller's check is not overwritten either.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return util::Failure{path.string() + ": cannot create it (" + std::strerror(errno) + ")"};
    ::fchmod(fd, mode);  // the umask may have taken bits away, never added them
    const char* data = text.data();
    size_t left = text.size();
    // One write may take less than asked: if 100 of 119 bytes go out, the next round sends the
    // last 19.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            ::close(fd);
            return util::Failure{path.string() + ": cannot write it"};
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) return util::Failure{path.string() + ": cannot write it"};
    return {};
}

}  // namespace

util::Result<KeyFiles> GenerateKeyFiles(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The folder itself is tested, not ec, so one that was there already is fine.
    if (!fs::is_directory(dir, ec)) return util::Failure{dir + ": cannot create the key folder"};
    KeyFiles files{(fs::path(dir) / kPrivateKeyFile).string(), (fs::path(dir) / kPublicKeyFile).string(), ""};
    // symlink_status does not follow links, so a link to nowhere counts as taken too.
    for (const std::string& path : {files.privatePath, files.publicPath})
        if (fs::exists(fs::symlink_status(path, ec)))
            return util::Failure{path + ": a key is there already; it is not replaced"};
    auto pair = release_signature::Generate();
    if (!pair) return pair.failure();
    if (auto written = WriteNew(files.privatePath, pair->privatePem, 0600); !written) return written.failure();
    if (auto written = WriteNew(files.publicPath, pair->publicKey + "\n", 0644); !written) return written.failure();
    files.publicKey = pair->publicKey;
    return files;
}

util::Result<std::string> ReadPrivateKey(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return util::Failure{path + ": cannot read the signing key"};
    std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Deriving the public half is the check; the derived key itself is dropped.
    if (auto checked = release_signature::PublicKeyOf(pem); !checked)
        return util::Failure{path + ": " + checked.error()};
    return pem;
}

util::Result<std::string> ReadPublicKey(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return util::Failure{path + ": cannot read the public key"};
    // GenerateKeyFiles ends the file with a newline, so whitespace at both ends goes before the
    // check.
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.front()))) key.erase(key.begin());
    if (!build_keys::IsPublicKey(key)) return util::Failure{path + ": not an Ed25519 public key (Base64 of 32 bytes)"};
    return key;
}

}  // namespace pack
