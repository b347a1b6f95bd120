#include "console/terminal/terminal.hpp"

#include <poll.h>

#include <algorithm>

namespace vox {

int Terminal::waitReadable(int fd, std::chrono::milliseconds wait) {
  pollfd pfd{fd, POLLIN, 0};
  const int ms =
      wait == kForever
          ? -1
          : static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), 1 << 30));
  poll(&pfd, fd >= 0 ? 1 : 0, ms);
  return 0;
}

}  // namespace vox
