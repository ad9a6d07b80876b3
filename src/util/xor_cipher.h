#pragma once
// XOR: the repeating-key XOR pair that scripts also reach as XOR.encrypt and
// XOR.decrypt; the same bytes as GHelper::XorEncrypt / XorDecrypt.
#include <string>
#include <string_view>

class XOR final {
public:
    XOR() = delete;
    // Base64 of the UTF-8 bytes of content, each XORed with the key's bytes in turn.
    // An empty key throws GHelper::CryptError.
    static std::string encrypt(std::string_view content, std::string_view secretKey);
    // The inverse; content that is not Base64 throws GHelper::CryptError too.
    static std::string decrypt(std::string_view content, std::string_view secretKey);
};
