// Bytes from a terminal, as each family of TERM reads them, and as keys read from a file.
// Whatever arrives: the same keys however the bytes are split into reads that come at the
// same moment; never more keys than bytes; each key a character or a scan code, never both;
// after the end of the input nothing is left to wait for. Reads spread over time (a lone ESC
// decided by its delay) must hold the same bounds.
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/terminal/tty/key_decoder.hpp"
#include "fuzz_support.hpp"

namespace vox::fuzz {
namespace {

constexpr int kEscDelayMs = 25;

// The sizes of the reads the bytes arrive in, from a seed: 1 to 8 bytes each.
struct Reads {
  std::uint32_t state;
  std::size_t next() {
    state = state * 1103515245u + 12345u;
    return 1 + (state >> 16) % 8;
  }
};

void CheckKeys(const std::vector<Key>& keys, std::size_t bytes, const char* how) {
  Check(keys.size() <= bytes, std::string(how) + ": more keys than bytes");
  for (const Key& key : keys) {
    Check(key.ch == 0 || key.scan == 0, std::string(how) + ": a key with a character and a scan");
  }
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vox;
  using namespace vox::fuzz;
  if (size < 2) return 0;
  const KeyProfile profile = (data[0] & 1) != 0 ? KeyProfile::kRxvt : KeyProfile::kXterm;
  const bool altPrefix = (data[0] & 2) != 0;  // off: keys read from a file
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  KeyDecoder whole(profile, kEscDelayMs, altPrefix);
  std::vector<Key> once;
  whole.feed(bytes, 0, once);
  whole.flush(once);
  CheckKeys(once, bytes.size(), "in one read");
  Check(!whole.deadline().has_value(), "a deadline after the end of the input");

  KeyDecoder pieces(profile, kEscDelayMs, altPrefix);
  std::vector<Key> split;
  Reads reads{data[1]};
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = std::min(reads.next(), bytes.size() - at);
    pieces.feed(bytes.substr(at, n), 0, split);
    at += n;
  }
  pieces.flush(split);
  Check(split == once, "split into reads, the same bytes give other keys");

  // The same reads, each a little later than the last, with waiting decided in between.
  KeyDecoder timed(profile, kEscDelayMs, altPrefix);
  std::vector<Key> spread;
  std::int64_t now = 0;
  reads = Reads{data[1]};
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = std::min(reads.next(), bytes.size() - at);
    timed.feed(bytes.substr(at, n), now, spread);
    at += n;
    now += static_cast<std::int64_t>(reads.next() * 7);  // 7 to 56 ms
    if (const auto deadline = timed.deadline()) {
      Check(*deadline >= 0, "a deadline before the input began");
      timed.expire(now, spread);
    }
  }
  timed.flush(spread);
  CheckKeys(spread, bytes.size(), "over time");
  Check(!timed.deadline().has_value(), "a deadline after the end of the timed input");
  return 0;
}
