// libcurl, loaded on the first request rather than when the program starts: the library and the
// TLS, Kerberos and LDAP libraries it pulls in cost more to load than a whole command that never
// goes to the network.
#pragma once

#include <curl/curl.h>

#include <expected>
#include <string>

namespace velmor::platform {

// The libcurl calls the HTTP transport makes.
struct CurlLibrary {
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

// The library, loaded and globally initialised once per process; or the loader's text when it
// cannot be loaded (then every later call gives the same text). Safe from any thread.
std::expected<const CurlLibrary*, std::string> curl_library();

}  // namespace velmor::platform
