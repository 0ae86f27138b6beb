/*
 * Decides what the text after an entry's value means: an sd, a mistyped decimal comma, an unusable
 * number or a plain comment. The decimal comma is tested first, on the raw text, because splitting
 * into words drops the comma that gives it away. Only then is the rest split, and a single word
 * that reads completely as a number is sorted by being finite and by its sign. The work is done on
 * views of the caller's text, and the result holds its own copy.
 */
#include "input/entry_value_sd.hpp"

#include <cctype>
#include <cmath>
#include <vector>

#include "records/real_number.hpp"

namespace tkcell {

namespace {

// A slash is not a separator here, so it stays inside a word; decimal_comma tests for it
// separately.
bool separates(char c) {
  return c == ' ' || c == '\t' || c == ',';
}

// Empty text must fail: it keeps "200, 5", with a blank after the comma, from passing as a decimal
// comma.
bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "200" followed directly by ",5" and a separator: digits, a comma and
// digits, without a blank, a decimal point or an exponent.
bool decimal_comma(std::string_view value_text, std::string_view after_value) {
  if (!value_text.empty() && (value_text.front() == '-' || value_text.front() == '+')) {
    value_text.remove_prefix(1);
  }
  // A point in the value rules out a decimal comma, so in "1.65,0.05" the comma only separates and
  // 0.05 goes on to be read as the sd.
  if (!all_digits(value_text) || after_value.empty() || after_value.front() != ',') return false;
  std::size_t end = 1;
  while (end < after_value.size() && !separates(after_value[end]) && after_value[end] != '/') {
    ++end;
  }
  return all_digits(after_value.substr(1, end - 1));
}

// Runs of separators count as one and give no empty words, so ", 0.05" yields the single word
// "0.05".
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (separates(text[i])) {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    while (i < text.size() && !separates(text[i])) ++i;
    words.push_back(text.substr(begin, i - begin));
  }
  return words;
}

// "nan", "inf", "infinity" in any case, with an optional sign: not numbers
// to the reader, but meant as one.
bool names_non_finite(std::string_view word) {
  if (!word.empty() && (word.front() == '-' || word.front() == '+')) word.remove_prefix(1);
  std::string lowered;
  for (const char c : word)
    lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered == "nan" || lowered == "inf" || lowered == "infinity";
}

}  // namespace

ValueSd value_sd(std::string_view value_text, std::string_view after_value) {
  if (decimal_comma(value_text, after_value)) {
    // The search starts at 1 to step over the comma itself; if nothing ends the digits, substr
    // takes the rest. "200" and ",5 x" give "200,5".
    const std::size_t end = after_value.find_first_of(" \t,/", 1);
    return {ValueSd::Kind::decimal_comma, 0.0,
            std::string(value_text) + std::string(after_value.substr(0, end))};
  }
  const std::vector<std::string_view> words = words_of(after_value);
  if (words.size() != 1) return {};
  const std::string_view word = words.front();
  // Tested before the sign, so "-inf" is reported as not finite rather than as negative.
  if (names_non_finite(word)) return {ValueSd::Kind::not_finite, 0.0, std::string(word)};
  double sd = 0.0;
  const ParseRealResult read = parse_real(word.data(), word.data() + word.size(), sd);
  // The number must use up the whole word, or it is a comment. An out-of-range result is let
  // through so that "1e999" reaches the finite test below instead of passing for a comment.
  if (read.ptr != word.data() + word.size() ||
      (read.ec != std::errc{} && read.ec != std::errc::result_out_of_range)) {
    return {};
  }
  if (!std::isfinite(sd)) return {ValueSd::Kind::not_finite, 0.0, std::string(word)};
  if (sd < 0.0) return {ValueSd::Kind::negative, 0.0, std::string(word)};
  return {ValueSd::Kind::sd, sd, std::string(word)};
}

}  // namespace tkcell
