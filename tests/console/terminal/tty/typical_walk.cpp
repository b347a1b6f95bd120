#include "console/terminal/tty/typical_walk.hpp"

#include <stdlib.h>

#include <deque>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "console/terminal/memory_terminal.hpp"
#include "console/terminal/tty/key_decoder.hpp"
#include "wizard/program.hpp"

namespace vox::test {
namespace {

// Keys from a script with an idle moment before each, every screen shown kept.
class RecordingTerminal final : public Terminal {
 public:
  explicit RecordingTerminal(const std::vector<Key>& keys) {
    for (const Key& key : keys) {
      script_.push_back(std::nullopt);
      script_.push_back(key);
    }
  }

  // Each frame keeps the count of keys read before it, so a test can tie a screen to the key that
  // led to it.
  void present(const Screen& screen) override { frames.push_back({screen, taken_}); }
  std::optional<Key> readKey(std::chrono::milliseconds wait) override {
    while (wait == kForever && !script_.empty() && !script_.front()) script_.pop_front();
    if (script_.empty()) throw ScriptExhausted();
    const std::optional<Key> key = script_.front();
    script_.pop_front();
    if (key) ++taken_;
    return key;
  }
  void beep() override {}
  bool interactive() const override { return true; }
  void pauseAndDiscardTypeAhead(std::chrono::milliseconds) override {}

  std::vector<WalkFrame> frames;

 private:
  std::deque<std::optional<Key>> script_;
  int taken_ = 0;
};

}  // namespace

std::vector<std::string> TypicalWalkKeys() {
  const std::string up = "\x1b[A", down = "\x1b[B", right = "\x1b[C";
  std::vector<std::string> keys;
  auto typed = [&keys](const std::string& text) {
    for (char c : text) keys.emplace_back(1, c);
  };
  typed("\r \r\r\r\r\r\r\r\r\r");
  keys.insert(keys.end(), {down, down, right, "\r", up, up, right, "\r", "\x1b"});
  typed("C:\\COMMS\r");
  typed("xxx");
  return keys;
}

void WriteProductStandIns(const std::filesystem::path& folder) {
  for (const char* name :
       {"VOXRUN.EXE", "QSHOW.EXE", "DOCUMENT.TXT", "INSTALL.TXT", "REGISTER.TXT"}) {
    std::ofstream(folder / name, std::ios::binary) << "stand-in " << name << "\r\n";
  }
}

std::vector<WalkFrame> RecordWalk(const std::vector<std::string>& keys,
                                  const std::filesystem::path& folder) {
  std::vector<Key> decoded;
  for (const std::string& bytes : keys) {
    // A fresh decoder per string, flushed at once, turns each string into its own keys, a lone ESC
    // included, without joining the next string's bytes.
    KeyDecoder decoder(KeyProfile::kXterm, 0);
    decoder.feed(bytes, 0, decoded);
    decoder.flush(decoded);
  }
  RecordingTerminal terminal(decoded);
  SystemClock clock;
  HostSettings host;
  host.startFolder = folder;
  try {
    RunVoxprep(terminal, clock, host);
  } catch (const ScriptExhausted&) {
    // The keys ran out before the program ended: the frames so far are the walk.
  }
  return std::move(terminal.frames);
}

const std::vector<WalkFrame>& TypicalWalkFrames() {
  // Runs on the first call only; later calls return the same recorded frames.
  static const std::vector<WalkFrame> frames = [] {
    std::string folder = (std::filesystem::temp_directory_path() / "voxprep-walk-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
      throw std::runtime_error("no scratch folder for the typical run: " + folder);
    }
    WriteProductStandIns(folder);
    std::vector<WalkFrame> recorded = RecordWalk(TypicalWalkKeys(), folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return recorded;
  }();
  return frames;
}

}  // namespace vox::test
