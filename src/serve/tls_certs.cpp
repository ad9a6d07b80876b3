#include "serve/tls_certs.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <system_error>
#include <utility>

#include "util/log.h"

namespace fs = std::filesystem;

namespace serve {
namespace {

// Owns one key and its certificate. Copying is deleted because two owners would free the same
// pointers twice; the OpenSSL free functions accept null, so a half-filled pair is destroyed
// without special cases.
struct Pki {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    Pki() = default;
    Pki(const Pki&) = delete;
    Pki& operator=(const Pki&) = delete;
    ~Pki() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

bool AddExtension(X509* cert, X509V3_CTX& ctx, int nid, const std::string& value) {
    // OpenSSL parses the textual value here and returns null when it cannot, for instance for a
    // malformed IP address.
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) return false;
    // X509_add_ext stores its own copy (-1 appends it), so ext is released whether or not the call
    // succeeded.
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// issuer == nullptr: self-signed.
bool MakeCertificate(Pki& out, const Pki* issuer, const std::string& commonName, long serial, int validDays,
                     const std::vector<std::pair<int, std::string>>& extensions) {
    out.key = EVP_EC_gen("P-256");
    out.cert = X509_new();
    if (!out.key || !out.cert) return false;
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(out.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(out.cert), serial);
    // Valid from an hour ago, so a client whose clock runs slightly behind still accepts the
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(out.cert), -3600);
    // Counted from now, not from notBefore: 7 days give 604800 seconds ahead.
    X509_gmtime_adj(X509_getm_notAfter(out.cert), static_cast<long>(validDays) * 24 * 3600);
    X509_set_pubkey(out.cert, out.key);
    X509_NAME* name = X509_get_subject_name(out.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    // A self-signed certificate is its own issuer. Its subject must be filled in by now, since the
    // next step copies it as the issuer name.
    X509* issuerCert = issuer ? issuer->cert : out.cert;
    X509_set_issuer_name(out.cert, X509_get_subject_name(issuerCert));
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context lets "hash" find the subject's public key and "keyid:always" the issuer's key
    // identifier. The public key must therefore be set before the extensions are added, and the
    // authority must carry a subject key identifier.
    X509V3_set_ctx(&ctx, issuerCert, out.cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] : extensions)
        if (!AddExtension(out.cert, ctx, nid, value)) return false;
    // Signing comes last because the signature covers all the fields above. X509_sign returns the
    // signature's length, hence the test for more than 0.
    return X509_sign(out.cert, issuer ? issuer->key : out.key, EVP_sha256()) > 0;
}

// Writes the certificate when cert is set, otherwise the unencrypted private key.
bool WritePem(const fs::path& path, X509* cert, EVP_PKEY* key) {
    // Keys are private to the user from the first byte on.
    mode_t old = umask(cert ? 022 : 077);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    umask(old);
    if (!f) return false;
    bool ok = cert ? PEM_write_X509(f, cert) == 1
                   : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose stands first so that the file is closed even after a failed write; its result also
    // reports data that could not be flushed.
    return std::fclose(f) == 0 && ok;
}

// The caller owns the result and must free it; null stands for both an unreadable file and invalid
// PEM.
X509* ReadCert(const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return cert;
}

std::string AltNames(const CertificateRequest& request) {
    std::string names;
    for (const auto& dns : request.dnsNames) names += (names.empty() ? "DNS:" : ",DNS:") + dns;
    for (const auto& ip : request.ipAddresses) names += (names.empty() ? "IP:" : ",IP:") + ip;
    return names;
}

}  // namespace

CertificateFiles CertificateFiles::In(const fs::path& dir) {
    return {dir / "ca.pem", dir / "ca.key", dir / "server.pem", dir / "server.key"};
}

bool MakeCertificates(const fs::path& dir, const CertificateRequest& request) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    Pki ca;
    if (!MakeCertificate(ca, nullptr, request.caName, 1, request.validDays,
                         {{NID_basic_constraints, "critical,CA:TRUE"},
                          {NID_key_usage, "critical,keyCertSign,cRLSign"},
                          {NID_subject_key_identifier, "hash"}})) {
        util::LogError("{0}", "[TlsCerts] cannot make the certificate authority");
        return false;
    }
    std::vector<std::pair<int, std::string>> extensions{{NID_basic_constraints, "critical,CA:FALSE"},
                                                        {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
                                                        {NID_ext_key_usage, "serverAuth"},
                                                        {NID_authority_key_identifier, "keyid:always"}};
    std::string names = AltNames(request);
    if (!names.empty()) extensions.emplace_back(NID_subject_alt_name, names);
    Pki server;
    // A random serial keeps browsers and curl from confusing certificates of two runs.
    long serial = 2 + static_cast<long>(std::time(nullptr) & 0x3fffffff);
    if (!MakeCertificate(server, &ca, request.serverName, serial, request.validDays, extensions)) {
        util::LogError("{0}", "[TlsCerts] cannot issue the server certificate for " + names);
        return false;
    }
    auto files = CertificateFiles::In(dir);
    if (!WritePem(files.caKey, nullptr, ca.key) || !WritePem(files.serverKey, nullptr, server.key) ||
        !WritePem(files.serverCert, server.cert, nullptr) || !WritePem(files.caCert, ca.cert, nullptr)) {
        util::LogError("{0}", "[TlsCerts] cannot write certificates to " + dir.string());
        return false;
    }
    return true;
}

bool CertificatesUsable(const fs::path& dir, const CertificateRequest& request) {
    auto files = CertificateFiles::In(dir);
    std::error_code ec;
    for (const auto& p : {files.caCert, files.caKey, files.serverCert, files.serverKey})
        if (!fs::is_regular_file(p, ec)) return false;
    std::unique_ptr<X509, decltype(&X509_free)> ca(ReadCert(files.caCert), X509_free);
    std::unique_ptr<X509, decltype(&X509_free)> server(ReadCert(files.serverCert), X509_free);
    if (!ca || !server) return false;
    // A borrowed pointer: the key belongs to ca and must not be freed here.
    EVP_PKEY* caKey = X509_get0_pubkey(ca.get());
    if (!caKey || X509_verify(server.get(), caKey) != 1) return false;
    std::time_t tomorrow = std::time(nullptr) + 24 * 3600;
    // X509_cmp_time returns 0 for a time it cannot read, so an unreadable expiry is refused along
    // with one that falls within the next day.
    if (X509_cmp_time(X509_get0_notAfter(server.get()), &tomorrow) <= 0) return false;
    // Both name checks return 1 only on a match; 0 and the negative error codes count as a missing
    // name.
    for (const auto& dns : request.dnsNames)
        if (X509_check_host(server.get(), dns.c_str(), dns.size(), 0, nullptr) != 1) return false;
    for (const auto& ip : request.ipAddresses)
        if (X509_check_ip_asc(server.get(), ip.c_str(), 0) != 1) return false;
    return true;
}

}  // namespace serve
