#include "engine/tokens.h"

namespace tolvarine {

std::string_view TokenReader::next() {
  const std::size_t start = rest_.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest_ = {};
    return {};
  }
  std::size_t end = rest_.find(' ', start);
  if (end == std::string_view::npos) end = rest_.size();
  const std::string_view token = rest_.substr(start, end - start);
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
  return text.size() == 4 || std::string_view("qrbnQRBN").find(text[4]) != std::string_view::npos;
}

}  // namespace tolvarine
