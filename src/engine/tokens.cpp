/*
 * Cuts command lines into words and reads figures from them. TokenReader keeps the unread rest of
 * the line and shortens it with every call, so words must be taken in order; they are views into
 * the caller's text, which must outlive them. The number readers build on readInteger, which turns
 * odd text into 0 or a limit instead of failing, so a caller that must tell a missing figure from
 * 0 checks for an empty token first.
 */
#include "engine/tokens.h"

#include <limits>

namespace tolvarine {

namespace {

constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

}  // namespace

std::int32_t saturate(std::int64_t v) {
  return static_cast<std::int32_t>(v < kMin32 ? kMin32 : v > kMax32 ? kMax32 : v);
}

std::string_view TokenReader::next() {
  const std::size_t start = rest_.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest_ = {};
    return {};
  }
  std::size_t end = rest_.find(' ', start);
  if (end == std::string_view::npos) end = rest_.size();
  const std::string_view token = rest_.substr(start, end - start);
  // The space after the token stays in the rest; the next call skips it.
  rest_.remove_prefix(end);
  return token;
}

std::string_view TokenReader::remainder() {
  const std::size_t start = rest_.find_first_not_of(' ');
  const std::string_view text =
      start == std::string_view::npos ? std::string_view{} : rest_.substr(start);
  rest_ = {};
  return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool looksLikeMoveText(std::string_view text) {
  const auto square = [](char file, char rank) {
    return file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8';
  };
  if (text.size() != 4 && text.size() != 5) return false;
  if (!square(text[0], text[1]) || !square(text[2], text[3])) return false;
  // The size test comes first, so text[4] is read only when a fifth character exists.
  return text.size() == 4 || std::string_view("qrbnQRBN").find(text[4]) != std::string_view::npos;
}

std::int32_t readInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Past the 32-bit range the figure no longer matters: stop growing.
    if (value <= kMax32) value = value * 10 + (text[i] - '0');
  }
  return saturate(negative ? -value : value);
}

std::int32_t readBaseSeconds(std::string_view text) {
  const std::size_t colon = text.find(':');
  // Multiplied in 64 bits, then clamped at the end: "5:30" gives 300 + 30 = 330, and "5:" gives
  // 300.
  std::int64_t seconds = std::int64_t{readInteger(text.substr(0, colon))} * 60;
  if (colon != std::string_view::npos && colon + 1 < text.size()) {
    seconds += readInteger(text.substr(colon + 1));
  }
  return saturate(seconds);
}

std::int64_t readMilliseconds(std::string_view text) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::int64_t ms = std::int64_t{readInteger(whole)} * 1000;
  // The fraction counts only right after the digits: "2.5", "-0.5", ".5".
  const std::size_t sign = !whole.empty() && (whole[0] == '+' || whole[0] == '-') ? 1 : 0;
  const bool digitsOnly = whole.find_first_not_of("0123456789", sign) == std::string_view::npos;
  if (dot != std::string_view::npos && digitsOnly) {
    std::int64_t fraction = 0;
    int digits = 0;
    for (std::size_t i = dot + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (digits < 3) {
        fraction = fraction * 10 + (text[i] - '0');
        ++digits;
      }
    }
    // Scales short fractions to thousandths: "2.5" reads 5 and becomes 500, "0.05" reads 5 in two
    // digits and becomes 50.
    for (; digits < 3 && fraction > 0; ++digits) fraction *= 10;
    // The sign comes from the text because "-0" reads as plain 0: "-0.5" must give -500.
    ms += sign == 1 && whole[0] == '-' ? -fraction : fraction;
  }
  return ms;
}

}  // namespace tolvarine
