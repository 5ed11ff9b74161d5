// The style nonce of the host page: a fresh random value each time index.html is served, written
// into the page's marked style block and into the page's content policy.
#pragma once

#include <string>
#include <string_view>

namespace velmor::host::gtk {

// The attribute that marks the one inline style block allowed to receive the nonce.
inline constexpr std::string_view kStyleNonceMarker = "nonce=\"velmor-style-nonce\"";

// 16 random bytes, base64 encoded (24 characters).
std::string new_style_nonce();

// Replaces the marker's placeholder with `nonce`. Returns false, leaving `html` unchanged, when
// the page has no marked block (or more than one), so no unmarked style can take the nonce.
bool insert_style_nonce(std::string& html, std::string_view nonce);

}  // namespace velmor::host::gtk
