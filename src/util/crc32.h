#pragma once
// CRC-32 (reflected, as in ZIP and PNG) for any polynomial and initial value.
// The default polynomial runs through libdeflate's vectorised CRC; other
// polynomials use a 256-entry table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class Crc32 final {
public:
    static constexpr std::uint32_t DefaultPolynomial = 0xEDB88320u;
    static constexpr std::uint32_t DefaultSeed = 0xFFFFFFFFu;
    static constexpr int HashSize = 32;  // bits

    using Table = std::array<std::uint32_t, 256>;

    Crc32() : Crc32(DefaultPolynomial, DefaultSeed) {}
    Crc32(std::uint32_t polynomial, std::uint32_t seed);

    // _hash = _seed: starts a new computation.
    void Initialize() { _hash = _seed; }
    // Feeds buffer[start .. start + size - 1]; a range outside the buffer is logged and ignored.
    void HashCore(std::span<const std::uint8_t> buffer, std::size_t start, std::size_t size);
    void HashCore(std::span<const std::uint8_t> bytes) { HashCore(bytes, 0, bytes.size()); }
    // _hashResult = ~_hash; returned most significant byte first.
    std::array<std::uint8_t, 4> HashFinal();
    std::uint32_t GetHashResult() const { return _hashResult; }

    static std::uint32_t Compute(std::span<const std::uint8_t> bytes);
    static std::uint32_t Compute(std::uint32_t seed, std::span<const std::uint8_t> bytes);
    static std::uint32_t Compute(std::uint32_t polynomial, std::uint32_t seed, std::span<const std::uint8_t> bytes);

    // Advances a raw (not complemented) register over bytes.
    static std::uint32_t Update(std::uint32_t polynomial, const Table& table, std::uint32_t reg,
                                std::span<const std::uint8_t> bytes);

    static std::shared_ptr<const Table> MakeTable(std::uint32_t polynomial);
    static const std::shared_ptr<const Table>& defaultTable();

private:
    std::uint32_t _polynomial;
    std::uint32_t _seed;
    std::shared_ptr<const Table> _table;
    std::uint32_t _hash;
    std::uint32_t _hashResult = 0;
};
