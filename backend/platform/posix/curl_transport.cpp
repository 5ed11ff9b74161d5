// One easy handle per request, so requests from several tasks never share state.
#include "platform/posix/curl_transport.h"

#include <memory>

#include "platform/posix/curl_library.h"

namespace velmor::platform {
namespace {

// Runs a GET as one blocking libcurl transfer on a fresh handle, collecting the body in memory.
// The shared function table is fetched first, then options are set, the transfer is performed and
// its outcome is sorted by whether an HTTP status arrived. Smart pointers release the handle and
// header list on every return path.
size_t append_body(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

struct EasyDeleter {
  const CurlLibrary* curl;
  void operator()(CURL* easy) const { curl->easy_cleanup(easy); }
};
struct ListDeleter {
  const CurlLibrary* curl;
  void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};

// `detail` starts zeroed, so an empty one means libcurl wrote nothing and the generic text for the
// code has to do.
std::string error_text(const CurlLibrary& curl, CURLcode code, const char* detail) {
  return detail[0] != '\0' ? std::string(detail) : std::string(curl.easy_strerror(code));
}

}  // namespace

CurlTransport::CurlTransport(std::string ca_file) : ca_file_(std::move(ca_file)) {}

HttpResult CurlTransport::get(const HttpRequest& request) {
  const auto loaded = curl_library();
  if (!loaded) return std::unexpected(HttpFailure{HttpFailureStage::Build, loaded.error()});
  const CurlLibrary& curl = **loaded;
  std::unique_ptr<CURL, EasyDeleter> easy(curl.easy_init(), EasyDeleter{&curl});
  if (!easy) return std::unexpected(HttpFailure{HttpFailureStage::Build, "curl_easy_init failed"});
  std::unique_ptr<curl_slist, ListDeleter> headers(nullptr, ListDeleter{&curl});
  if (!request.accept.empty()) {
    headers.reset(curl.slist_append(nullptr, ("Accept: " + request.accept).c_str()));
  }
  HttpResponse response;
  char detail[CURL_ERROR_SIZE] = {};
  CURL* h = easy.get();
  CURLcode setup = CURLE_OK;
  // The first failing option wins: later calls are skipped, so `setup` keeps its code for the
  // check below.
  const auto set = [&](CURLoption option, auto value) {
    if (setup == CURLE_OK) setup = curl.easy_setopt(h, option, value);
  };
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_ERRORBUFFER, detail);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
  set(CURLOPT_WRITEFUNCTION, append_body);
  set(CURLOPT_WRITEDATA, &response.body);
  // libcurl keeps only the pointer, so the list must outlive the transfer.
  if (headers) set(CURLOPT_HTTPHEADER, headers.get());
  // CAINFO alone could leave a default CA directory in use; the null CAPATH drops it.
  if (!ca_file_.empty()) {
    set(CURLOPT_CAINFO, ca_file_.c_str());
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  if (setup != CURLE_OK) {
    return std::unexpected(HttpFailure{HttpFailureStage::Build, error_text(curl, setup, detail)});
  }
  const CURLcode done = curl.easy_perform(h);
  curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  if (done == CURLE_OK) return response;
  // Status 0 means no response arrived, as with a refused connection. A 200 cut off midway skips
  // this and returns its partial body with body_error set.
  if (response.status == 0) {
    return std::unexpected(HttpFailure{HttpFailureStage::Transport, error_text(curl, done, detail)});
  }
  response.body_error = error_text(curl, done, detail);
  return response;
}

}  // namespace velmor::platform
