#pragma once
// A short, stable stand-in for a secret in logs: "sha256:" and the first eight
// hex digits of its SHA-256, enough to tell two keys apart, useless to an attacker.
#include <string>
#include <string_view>

std::string SecretFingerprint(std::string_view secret);
