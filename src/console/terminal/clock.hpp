#pragma once

namespace vox {

// The time of day.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double secondsSinceMidnight() = 0;
};

class SystemClock final : public Clock {
 public:
  double secondsSinceMidnight() override;
};

}  // namespace vox
