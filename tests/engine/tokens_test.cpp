/*
 * Tables of text and expected value pin down three number readers: text with no leading number
 * gives 0, reading stops at the first unusable character, and oversized values stick at the 32-bit
 * limits instead of wrapping.
 */
#include "engine/tokens.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tolvarine {
namespace {

// A leading blank or tab is not skipped, so " 5" gives 0, while a trailing carriage return is
// harmless.
TEST(ReadInteger, SignThenLeadingDigits) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"40", 40},
      {"-7", -7},
      {"+12", 12},
      {"2.5", 2},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"12abc", 12},
      {" 5", 0},
      {"\t5", 0},
      {"5\r", 5},
      {"--5", 0},
      {"2147483647", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-99999999999999999999", -2147483647 - 1},
  };
  // The quotes keep empty and blank-led texts visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(readInteger(c.text), c.value) << '"' << c.text << '"';
}

// Seconds may exceed 59 and end at a second colon: "1:2:3" is 1 * 60 + 2 = 62.
TEST(ReadBaseSeconds, MinutesOrMinutesAndSeconds) {
  const struct {
    const char* text;
    std::int32_t seconds;
  } cases[] = {
      {"5", 300},
      {"0:30", 30},
      {"2:30", 150},
      {"2:", 120},
      {":45", 45},
      {"1:2:3", 62},
      {"x", 0},
      {"123456:1234567", 123456 * 60 + 1234567},
      {"99999999", 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(readBaseSeconds(c.text), c.seconds) << c.text;
}

// The sign covers the fraction even when the whole part is 0, and digits past the third are
// dropped. Whole seconds are limited before the fraction is added: "99999999999.9" gives
// 2147483647 * 1000 + 900.
TEST(ReadMilliseconds, SecondsWithTheirFraction) {
  const struct {
    const char* text;
    std::int64_t ms;
  } cases[] = {
      {"5", 5000},
      {"0.5", 500},
      {"0.2", 200},
      {"1.5", 1500},
      {".25", 250},
      {"2.", 2000},
      {"0.1234", 123},
      {"0.05", 50},
      {"-0.5", -500},
      {"-1.25", -1250},
      {"+0.75", 750},
      {"abc", 0},
      {"", 0},
      {"3x.5", 3000},
      {"0.5\r", 500},
      {"2147483647", 2147483647000},
      {"99999999999.9", 2147483647900},
  };
  for (const auto& c : cases) EXPECT_EQ(readMilliseconds(c.text), c.ms) << '"' << c.text << '"';
}

}  // namespace
}  // namespace tolvarine
