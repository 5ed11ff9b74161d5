// HttpsTestServer: certificates made with libcrypto, TLS with libssl, a poll loop on one thread.
#include "support/https_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace velmor::testing {
namespace {

// Serves fixed answers over TLS from a background thread, with a certificate chain made afresh for
// each server object. The constructor creates the CA and the server certificate, opens the
// listener and starts the thread; serve() accepts a connection and handle() takes it through
// handshake, request, answer and close before the next. Tests change routes_ and read requests_
// from their own thread while the server uses both, so mutex_ guards them. A byte in stop_pipe_
// ends the loop.
EVP_PKEY* new_key() { return EVP_EC_gen("P-256"); }

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The context supplies both certificates because some values are computed from them: "hash" from
  // the subject's public key, "keyid" from the issuer's key identifier. The key, and the CA's own
  // identifier, must therefore be set first.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) throw std::runtime_error("bad test certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

X509* new_certificate(EVP_PKEY* key, const char* common_name, long serial) {
  X509* cert = X509_new();
  // The stored version counts from zero, so 2 means X.509 version 3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Validity runs from an hour ago until a day ahead, so a small clock difference does not make
  // the new certificate not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  return cert;
}

void write_pem(const std::filesystem::path& file, X509* cert) {
  FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) throw std::runtime_error("cannot write test certificate");
  PEM_write_X509(out, cert);
  std::fclose(out);
}

// Collects bytes until the blank line that ends the headers, or until 65536 bytes have been
// gathered. It returns false if the client closes, fails or times out before that.
bool read_request(SSL* ssl, std::string& head) {
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    const int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n <= 0) return false;
    head.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

RecordedRequest parse_request(const std::string& head) {
  RecordedRequest request;
  const size_t line_end = head.find("\r\n");
  const std::string line = head.substr(0, line_end);
  const size_t first = line.find(' ');
  const size_t second = line.find(' ', first + 1);
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so 6 characters from position 4 give
  // "/a?b=1".
  request.path = line.substr(first + 1, second - first - 1);
  size_t at = line_end + 2;
  while (at < head.size()) {
    const size_t end = head.find("\r\n", at);
    if (end == std::string::npos || end == at) break;
    const std::string header = head.substr(at, end - at);
    const size_t colon = header.find(':');
    std::string name = header.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = colon == std::string::npos ? "" : header.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    // A header sent twice keeps its last value.
    request.headers[name] = value;
    at = end + 2;
  }
  return request;
}

// Turns "/a?b=1" into "/a"; without a question mark, find gives npos and the whole path is kept.
std::string path_only(std::string_view path) { return std::string(path.substr(0, path.find('?'))); }

}  // namespace

HttpsTestServer::HttpsTestServer() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmor-https-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;

  EVP_PKEY* ca_key = new_key();
  X509* ca = new_certificate(ca_key, "Velmor Test CA", 1);
  X509_set_issuer_name(ca, X509_get_subject_name(ca));
  add_extension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
  add_extension(ca, ca, NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers the names, key and extensions set above.
  X509_sign(ca, ca_key, EVP_sha256());

  EVP_PKEY* key = new_key();
  X509* cert = new_certificate(key, "127.0.0.1", 2);
  X509_set_issuer_name(cert, X509_get_subject_name(ca));
  add_extension(cert, ca, NID_basic_constraints, "critical,CA:FALSE");
  // A client connecting to an IP address checks it against the IP entry here, so the common name
  // alone would not match the address used by url().
  add_extension(cert, ca, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  add_extension(cert, ca, NID_ext_key_usage, "serverAuth");
  add_extension(cert, ca, NID_authority_key_identifier, "keyid");
  X509_sign(cert, ca_key, EVP_sha256());
  write_pem(dir_ / "ca.pem", ca);

  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (SSL_CTX_use_certificate(ctx, cert) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1) {
    throw std::runtime_error("cannot load the test server certificate");
  }
  ssl_context_ = ctx;
  // The TLS context holds its own references to the certificate and key, so the local ones can be
  // released.
  X509_free(cert);
  X509_free(ca);
  EVP_PKEY_free(key);
  EVP_PKEY_free(ca_key);

  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port was left at zero, so the system picks a free one and getsockname reads it back for
  // url(). Test servers can thus run side by side.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  if (pipe2(stop_pipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The thread starts last because serve() uses the listener, the pipe and the TLS context at
  // once.
  thread_ = std::thread([this] { serve(); });
}

HttpsTestServer::~HttpsTestServer() {
  const char stop = 's';
  (void)!write(stop_pipe_[1], &stop, 1);
  // The thread must have ended before the descriptors and the TLS context it uses are released. A
  // connection in progress is finished first.
  if (thread_.joinable()) thread_.join();
  close(stop_pipe_[0]);
  close(stop_pipe_[1]);
  close(listener_);
  SSL_CTX_free(static_cast<SSL_CTX*>(ssl_context_));
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

// May be called while the server runs: it replaces an earlier answer for the path and takes effect
// from the next request looked up.
void HttpsTestServer::set(const std::string& path, TestResponse response) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(response);
}

std::string HttpsTestServer::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<RecordedRequest> HttpsTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int HttpsTestServer::hits(std::string_view path) const {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (const auto& r : requests_) count += path_only(r.path) == path ? 1 : 0;
  return count;
}

void HttpsTestServer::serve() {
  while (true) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) handle(client);
  }
}

void HttpsTestServer::handle(int client) {
  // Connections are handled one by one, so a client that stays silent would hold up the others; a
  // read gives up after 5 seconds.
  timeval timeout{5, 0};
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ssl_context_));
  SSL_set_fd(ssl, client);
  std::string head;
  if (SSL_accept(ssl) == 1 && read_request(ssl, head)) {
    RecordedRequest request = parse_request(head);
    TestResponse response{404, "not found", {}};
    {
      // The answer is copied and the lock released before sending, so a slow client does not block
      // set() or requests(). Recording comes before sending, so a test that has its answer also
      // finds the request in the list, even for a 404.
      std::lock_guard lock(mutex_);
      if (auto it = routes_.find(path_only(request.path)); it != routes_.end()) {
        response = it->second;
      }
      requests_.push_back(request);
    }
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " Test\r\n";
    out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    out += "\r\n" + response.body;
    size_t done = 0;
    while (done < out.size()) {
      const int n = SSL_write(ssl, out.data() + done, static_cast<int>(out.size() - done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    SSL_shutdown(ssl);
  }
  SSL_free(ssl);
  close(client);
}

}  // namespace velmor::testing
