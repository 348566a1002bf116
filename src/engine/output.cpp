/*
 * Passes text to a sink, by default standard output flushed after each call. lines() skips empty
 * text, while line() still writes the newline.
 */
#include "engine/output.h"

#include <iostream>

namespace tolvarine {

namespace {

void toStandardOutput(std::string_view text) {
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  std::cout.flush();
}

}  // namespace

Output::Output() : sink_(toStandardOutput) {}

void Output::line(std::string_view text) {
  // Text and newline reach the sink in one call.
  std::string whole;
  whole.reserve(text.size() + 1);
  whole += text;
  whole += '\n';
  sink_(whole);
}

void Output::lines(std::string_view text) {
  if (!text.empty()) sink_(text);
}

}  // namespace tolvarine
