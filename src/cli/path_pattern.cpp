#include "cli/path_pattern.hpp"

#include <cctype>
#include <vector>

namespace tkcell {

namespace {

constexpr std::size_t longest_pattern = 1000;
constexpr std::size_t deepest_nesting = 100;
// Unbounded repetitions in sequence: on 64 characters, 64^3 steps at most.
constexpr int most_unbounded = 3;
constexpr long largest_count = 1000;

struct Group {
  bool repeats_inside = false;  // holds a quantifier: * + ? or {n,m}
  bool alternatives = false;    // holds a |, at any depth
};

// What the last atom was, for the quantifier that may follow it.
struct Atom {
  bool exists = false;
  bool group_that_varies = false;  // a group that repeats inside or has alternatives
  bool quantified = false;         // a quantifier just ended it: another would nest
};

// Reads {n}, {n,} or {n,m} at `i`; gives the largest count (-1: unbounded),
// or nothing when it is not a count (then the brace is a literal). A number
// above the largest count is given as soon as it is read, closed or not:
// the library's own parser multiplies such digits up without a check.
std::optional<long> read_count(std::string_view pattern, std::size_t& i) {
  std::size_t j = i + 1;
  long low = 0, high = 0;
  const std::size_t digits_at = j;
  while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) {
    low = std::min(low * 10 + (pattern[j++] - '0'), largest_count + 1);
  }
  if (low > largest_count) return low;
  if (j == digits_at || j >= pattern.size()) return std::nullopt;
  high = low;
  if (pattern[j] == ',') {
    ++j;
    if (j < pattern.size() && pattern[j] == '}') {
      high = -1;
    } else {
      high = 0;
      while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) {
        high = std::min(high * 10 + (pattern[j++] - '0'), largest_count + 1);
      }
      if (high > largest_count) return high;
    }
  }
  if (j >= pattern.size() || pattern[j] != '}') return std::nullopt;
  i = j;
  return std::max(high, high < 0 ? -1L : low);
}

}  // namespace

std::optional<std::string> unbounded_pattern(std::string_view pattern) {
  if (pattern.size() > longest_pattern) {
    return "longer than " + std::to_string(longest_pattern) + " characters";
  }
  std::vector<Group> groups{Group{}};
  Atom last;
  int unbounded = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      if (i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
        return "it refers back to a group (\\" + std::string(1, pattern[i + 1]) + ")";
      }
      ++i;
      last = {true, false};
    } else if (c == '[') {
      std::size_t j = i + 1;
      if (j < pattern.size() && pattern[j] == '^') ++j;
      // ECMAScript, the library's grammar: "[]" is an empty class, and a
      // "]" right after "[" or "[^" closes it.
      while (j < pattern.size() && pattern[j] != ']') j += pattern[j] == '\\' ? 2 : 1;
      i = j;
      last = {true, false};
    } else if (c == '(') {
      if (groups.size() > deepest_nesting) {
        return "its groups nest deeper than " + std::to_string(deepest_nesting);
      }
      groups.push_back(Group{});
      if (i + 1 < pattern.size() && pattern[i + 1] == '?') i += 2;  // (?: (?= (?!
      last = {};
    } else if (c == ')') {
      if (groups.size() == 1) continue;  // the library reports it
      const Group inner = groups.back();
      groups.pop_back();
      groups.back().repeats_inside |= inner.repeats_inside;
      groups.back().alternatives |= inner.alternatives;
      last = {true, inner.repeats_inside || inner.alternatives};
    } else if (c == '|') {
      groups.back().alternatives = true;
      last = {};
    } else if (c == '*' || c == '+' || c == '?' || c == '{') {
      long most = c == '?' ? 1 : -1;
      if (c == '{') {
        const std::optional<long> count = read_count(pattern, i);
        if (!count) {
          last = {true, false};
          continue;
        }
        if (*count > largest_count) {
          return "a count above " + std::to_string(largest_count);
        }
        most = *count;
      }
      if (last.quantified) {
        return "a quantifier follows another quantifier (nested quantifiers)";
      }
      if (i + 1 < pattern.size() && pattern[i + 1] == '?') ++i;  // lazy
      const Atom atom = last;
      last = {.quantified = true};
      if (!atom.exists) continue;
      // Any quantifier, ? too, lets what holds it vary in length: a group
      // around it must not repeat.
      groups.back().repeats_inside = true;
      if (most == 1 || most == 0) continue;
      if (atom.group_that_varies) {
        return "a repeated group repeats inside or has alternatives (nested quantifiers)";
      }
      if (most < 0 && ++unbounded > most_unbounded) {
        return "more than " + std::to_string(most_unbounded) + " unbounded repetitions";
      }
    } else {
      last = {true, false};
    }
  }
  return std::nullopt;
}

}  // namespace tkcell
