// The process time zone pinned for one test and put back afterwards, for the checks of
// local times and of the conversions between local time and UTC.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace zvtest {

class PinnedZone {
 public:
  explicit PinnedZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) {
      had_ = true;
      old_ = old;
    }
    setenv("TZ", tz, 1);
    tzset();
  }
  ~PinnedZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  PinnedZone(const PinnedZone&) = delete;
  PinnedZone& operator=(const PinnedZone&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace zvtest
