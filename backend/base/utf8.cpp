// Well-formed UTF-8 per the Unicode standard's table of byte sequences.
#include "base/utf8.h"

namespace velmor {

// Walks bytes one sequence at a time: utf8_step judges the sequence at i, and the other functions
// advance by its length, which is at least 1, so their loops end. The caller must keep i below
// s.size().
Utf8Step utf8_step(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {1, true};
  size_t need;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    // A smaller second byte would make an overlong form; F0 likewise below 90.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, false};
  }
  // An invalid step covers the bytes accepted so far, not the offending one, which is judged
  // afresh: E2 82 41 gives {2, false}, then 41 as ASCII.
  size_t taken = 1;
  while (taken <= need) {
    if (i + taken >= s.size()) return {taken, false};
    const unsigned char c = byte(i + taken);
    const bool first = taken == 1;
    if (c < (first ? low : 0x80) || c > (first ? high : 0xBF)) return {taken, false};
    ++taken;
  }
  return {taken, true};
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      out += bytes[i++];
      continue;
    }
    const Utf8Step step = utf8_step(bytes, i);
    if (step.valid) {
      out.append(bytes.substr(i, step.length));
    } else {
      // One U+FFFD stands for the whole invalid step, not for each byte.
      out += "\xEF\xBF\xBD";
    }
    i += step.length;
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const Utf8Step step = utf8_step(bytes, i);
    if (!step.valid) return false;
    i += step.length;
  }
  return true;
}

}  // namespace velmor
