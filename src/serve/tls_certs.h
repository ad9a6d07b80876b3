#pragma once
// A local certificate authority and a server certificate it issues, written as
// PEM files. Used by the development content server (salvo-serve) and by the
// HTTPS test fixture, so the game can be pointed at them with --ca-file.
#include <filesystem>
#include <string>
#include <vector>

namespace serve {

struct CertificateRequest {
    std::vector<std::string> dnsNames{"localhost"};  // subjectAltName DNS entries
    std::vector<std::string> ipAddresses{"127.0.0.1"};
    int validDays = 7;
    std::string caName = "Salvo Test CA";
    std::string serverName = "Salvo Test Server";
};

// The files MakeCertificates writes into its folder.
struct CertificateFiles {
    std::filesystem::path caCert;      // "ca.pem": what clients trust
    std::filesystem::path caKey;       // "ca.key" (mode 0600)
    std::filesystem::path serverCert;  // "server.pem"
    std::filesystem::path serverKey;   // "server.key" (mode 0600)

    static CertificateFiles In(const std::filesystem::path& dir);
};

// Makes a new CA and a server certificate for the request's names in dir
// (created when missing). false, with one log line, on any failure.
bool MakeCertificates(const std::filesystem::path& dir, const CertificateRequest& request);

// true when dir already holds all four files and the server certificate is
// issued by that CA, is still valid for a day and names every requested host.
bool CertificatesUsable(const std::filesystem::path& dir, const CertificateRequest& request);

}  // namespace serve
