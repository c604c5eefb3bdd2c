#pragma once

// SHA-256 (FIPS 180-4). Uses the processor's SHA instructions where it has them and the
// framework's implementation otherwise; both give the same digest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tq
{

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(const void* data, std::size_t numBytes) noexcept;

// The digest of the pieces' bytes one after another, without joining them.
Sha256Digest sha256(const std::vector<std::string_view>& pieces) noexcept;

namespace sha256detail
{
// Whether the processor's SHA instructions are used.
bool hasHardwarePath() noexcept;
// Each path on its own, for comparing them; call hardware() only when hasHardwarePath().
Sha256Digest hardware(const void* data, std::size_t numBytes) noexcept;
Sha256Digest portable(const void* data, std::size_t numBytes) noexcept;
Sha256Digest hardware(const std::vector<std::string_view>& pieces) noexcept;
Sha256Digest portable(const std::vector<std::string_view>& pieces) noexcept;
}  // namespace sha256detail

}  // namespace tq
