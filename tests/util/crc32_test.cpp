/*
 * Checks Crc32 against known check values, against a slow bit-by-bit register kept here, and
 * against itself: one Compute call over a buffer must agree with the same bytes fed in pieces.
 * Pieces go through HashCore, HashFinal closes the digest, and GetHashResult is read after that.
 * Initialize puts a used object back to its start.
 */
#include "util/crc32.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The register step written out plainly, to check the fast path against.
std::uint32_t Reference(std::uint32_t polynomial, std::uint32_t seed, const std::vector<std::uint8_t>& bytes) {
    // The seed is the raw starting register and only the result is inverted, so seed 0xFFFFFFFF
    // with no bytes gives 0.
    std::uint32_t reg = seed;
    for (std::uint8_t b : bytes) {
        reg ^= b;
        // Bits leave at the low end, so polynomials are written in reversed bit order.
        for (int k = 0; k < 8; ++k) reg = (reg & 1) ? (reg >> 1) ^ polynomial : reg >> 1;
    }
    return ~reg;
}

TEST(Crc32, CheckValuesOfStandardPolynomials) {
    const auto check = Bytes("123456789");
    EXPECT_EQ(Crc32::Compute(check), 0xCBF43926u);
    EXPECT_EQ(Crc32::Compute(Crc32::DefaultPolynomial, Crc32::DefaultSeed, check), 0xCBF43926u);
    EXPECT_EQ(Crc32::Compute(0x82F63B78u, 0xFFFFFFFFu, check), 0xE3069283u);  // CRC-32C
    EXPECT_EQ(Crc32::Compute(std::vector<std::uint8_t>{}), 0u);
}

TEST(Crc32, AnySeedAgreesWithTheBitwiseRegister) {
    std::vector<std::uint8_t> data(1000);
    // 7 is odd, so 256 bytes in a row hold each byte value once.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (std::uint32_t seed : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Crc32::Compute(seed, data), Reference(Crc32::DefaultPolynomial, seed, data)) << seed;
        EXPECT_EQ(Crc32::Compute(0x82F63B78u, seed, data), Reference(0x82F63B78u, seed, data)) << seed;
    }
    // Entry 1 is what a register of 1 becomes after eight steps.
    EXPECT_EQ(Crc32::defaultTable()->at(1), 0x77073096u);
}

TEST(Crc32, IncrementalDigestMatchesOneShotAndRestarts) {
    const auto data = Bytes("123456789");
    for (std::uint32_t polynomial : {Crc32::DefaultPolynomial, 0x82F63B78u}) {
        Crc32 crc(polynomial, Crc32::DefaultSeed);
        crc.HashCore(data, 0, 4);
        crc.HashCore(data, 4, 5);
        const auto bytes = crc.HashFinal();
        const std::uint32_t expected = Crc32::Compute(polynomial, Crc32::DefaultSeed, data);
        EXPECT_EQ(crc.GetHashResult(), expected);
        // Highest byte first: 0xCBF43926 becomes CB F4 39 26.
        EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(expected >> 24),
                                                      static_cast<std::uint8_t>(expected >> 16),
                                                      static_cast<std::uint8_t>(expected >> 8),
                                                      static_cast<std::uint8_t>(expected)}));
        crc.Initialize();
        crc.HashCore(data);
        crc.HashFinal();
        EXPECT_EQ(crc.GetHashResult(), expected) << "Initialize starts over";
    }
}

TEST(Crc32, HashCoreIgnoresARangeOutsideTheBuffer) {
    const auto data = Bytes("abc");
    Crc32 crc;
    // 2 + 5 runs past the 3 bytes, and the whole call is dropped, not cut to the last byte:
    // hashing that c first would change the result.
    crc.HashCore(data, 2, 5);
    crc.HashCore(data, 4, 0);
    crc.HashCore(data);
    crc.HashFinal();
    EXPECT_EQ(crc.GetHashResult(), 891568578u);
}

}  // namespace
