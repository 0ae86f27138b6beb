#include "batch/report_time.hpp"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace tkcell {

ReportTime report_time() {
  ReportTime time;
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    // The last second of the year 9999.
    constexpr long long latest = 253402300799LL;
    const std::string_view text(epoch);
    long long seconds = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error == std::errc{} && end == text.data() + text.size() && !text.empty() &&
        text.front() != '-' && seconds <= latest) {
      now = static_cast<std::time_t>(seconds);
    } else {
      time.warning = "SOURCE_DATE_EPOCH=" + std::string(text.substr(0, 40)) +
                     " is not a whole number of seconds within the years 1970 to 9999; the "
                     "report gives the time of the run";
    }
  }
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
  time.text = text;
  return time;
}

}  // namespace tkcell
