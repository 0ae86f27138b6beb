// The search for the letters that can begin a label, at every position of
// buffers long enough for the wide steps and short enough for the tail loop.
#include "input/label_search.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tkcell {
namespace {

TEST(LabelSearch, FindsTheFirstUOrMAtEveryPosition) {
  for (std::size_t length : {0u, 1u, 15u, 16u, 31u, 32u, 63u, 64u, 65u, 200u}) {
    const std::string body(length, '7');
    EXPECT_EQ(find_label_initial(body.data(), body.data() + length), body.data() + length);
    for (std::size_t at = 0; at < length; ++at) {
      for (char letter : {'u', 'm'}) {
        std::string text = body;
        text[at] = letter;
        if (at + 1 < length) text[length - 1] = 'u';  // a later hit must not win
        EXPECT_EQ(find_label_initial(text.data(), text.data() + length) - text.data(),
                  static_cast<std::ptrdiff_t>(at))
            << "length " << length << " at " << at;
      }
    }
    // Near misses: other letters, and bytes above 127.
    const std::string others = std::string(length, 'n') + "\xF5\xED";
    EXPECT_EQ(find_label_initial(others.data(), others.data() + others.size()),
              others.data() + others.size());
  }
}

}  // namespace
}  // namespace tkcell
