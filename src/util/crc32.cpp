/*
 * Computes reflected CRC-32 values, either in an object fed range by range or in one call to a
 * static Compute. Both routes advance a raw register through Update and invert it only at the end,
 * in HashFinal or Compute, so direct callers of Update must do that themselves. HashFinal leaves
 * the register alone: call Initialize before hashing a second message.
 */
#include "util/crc32.h"

#include <libdeflate.h>

#include "util/log.h"

std::shared_ptr<const Crc32::Table> Crc32::MakeTable(std::uint32_t polynomial) {
    auto table = std::make_shared<Table>();
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t e = i;
        // Shifts out one bit per step and folds the polynomial in when that bit was 1. For i =
        // 128, seven shifts leave 1 and the eighth gives the polynomial itself.
        for (int k = 0; k < 8; ++k) e = (e & 1) ? (e >> 1) ^ polynomial : e >> 1;
        (*table)[i] = e;
    }
    return table;
}

const std::shared_ptr<const Crc32::Table>& Crc32::defaultTable() {
    static const std::shared_ptr<const Table> table = MakeTable(DefaultPolynomial);
    return table;
}

std::uint32_t Crc32::Update(std::uint32_t polynomial, const Table& table, std::uint32_t reg,
                            std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return reg;
    if (polynomial == DefaultPolynomial) {
        // libdeflate takes and returns the complemented register.
        return ~libdeflate_crc32(~reg, bytes.data(), bytes.size());
    }
    for (std::uint8_t b : bytes) reg = table[(reg ^ b) & 0xFF] ^ (reg >> 8);
    return reg;
}

Crc32::Crc32(std::uint32_t polynomial, std::uint32_t seed)
    : _polynomial(polynomial),
      _seed(seed),
      _table(polynomial == DefaultPolynomial ? defaultTable() : MakeTable(polynomial)),
      _hash(seed) {}

void Crc32::HashCore(std::span<const std::uint8_t> buffer, std::size_t start, std::size_t size) {
    // Compares by subtraction because start + size could wrap around; the first test keeps the
    // subtraction from going below zero.
    if (start > buffer.size() || size > buffer.size() - start) {
        util::LogError("[Crc32] HashCore range {0}+{1} outside a buffer of {2} bytes", start, size, buffer.size());
        return;
    }
    _hash = Update(_polynomial, *_table, _hash, buffer.subspan(start, size));
}

std::array<std::uint8_t, 4> Crc32::HashFinal() {
    _hashResult = ~_hash;
    return {static_cast<std::uint8_t>(_hashResult >> 24), static_cast<std::uint8_t>(_hashResult >> 16),
            static_cast<std::uint8_t>(_hashResult >> 8), static_cast<std::uint8_t>(_hashResult)};
}

std::uint32_t Crc32::Compute(std::span<const std::uint8_t> bytes) { return Compute(DefaultSeed, bytes); }

std::uint32_t Crc32::Compute(std::uint32_t seed, std::span<const std::uint8_t> bytes) {
    return ~Update(DefaultPolynomial, *defaultTable(), seed, bytes);
}

std::uint32_t Crc32::Compute(std::uint32_t polynomial, std::uint32_t seed, std::span<const std::uint8_t> bytes) {
    if (polynomial == DefaultPolynomial) return Compute(seed, bytes);
    // Builds a new table on each call; a Crc32 object keeps its table between calls.
    return ~Update(polynomial, *MakeTable(polynomial), seed, bytes);
}
