// Nonces come from OpenSSL's random generator.
#include "host/gtk/page_nonce.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdlib>

namespace velmor::host::gtk {

// Makes a random base64 nonce and writes it into a page that holds the marker exactly once,
// aborting the process if no random bytes can be had.
std::string new_style_nonce() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) std::abort();
  std::array<unsigned char, 25> text{};  // 4 * ceil(16 / 3) + NUL
  const int length = EVP_EncodeBlock(text.data(), bytes.data(), static_cast<int>(bytes.size()));
  // The returned length, 24 for 16 bytes, leaves out the closing NUL.
  return std::string(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(length));
}

bool insert_style_nonce(std::string& html, std::string_view nonce) {
  const size_t at = html.find(kStyleNonceMarker);
  // The second search starts just past the first match, so any hit is a duplicate marker.
  if (at == std::string::npos ||
      html.find(kStyleNonceMarker, at + kStyleNonceMarker.size()) != std::string::npos) {
    return false;
  }
  html.replace(at, kStyleNonceMarker.size(), "nonce=\"" + std::string(nonce) + "\"");
  return true;
}

}  // namespace velmor::host::gtk
