// AssetTestHost: a poll loop that accepts, and one thread per connection.
#include "support/asset_test_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "library/icon_pack.h"

namespace velmor::testing {
namespace {

namespace stdfs = std::filesystem;

// Answers HTTP requests for icon pictures from a table of replies keyed by address path. The
// constructor binds the listener, fills the table and starts the acceptor thread, which runs serve
// and gives each accepted socket to a worker running handle. The mutex guards the replies, the
// counters and the stop flag they share. Shutdown sets the flag, wakes the sleeping workers and
// the poll loop, then joins the acceptor before the workers.
const library::IconTemplate& icon_of(std::string_view key) {
  const library::IconTemplate* icon = library::find_icon_template(key);
  if (icon == nullptr) throw std::invalid_argument("no icon template " + std::string(key));
  return *icon;
}

// The path of the request line, or empty when the request cannot be read.
std::string read_request_path(int client) {
  std::string head;
  char buffer[2048];
  // The headers may arrive in several pieces, so reading goes on until the blank line that ends
  // them. The size limit keeps endless input from growing the text for ever.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    const ssize_t n = recv(client, buffer, sizeof buffer, 0);
    // Covers a closed connection and the receive timeout set in handle. The empty path then gets a
    // 404 and still counts as a request.
    if (n <= 0) return {};
    head.append(buffer, static_cast<size_t>(n));
  }
  const size_t first = head.find(' ');
  // For "GET /x HTTP/1.1" the spaces are at 3 and 6, which gives /x. Without a first space, first
  // + 1 wraps to 0, and the test below still catches it.
  const size_t second = head.find(' ', first + 1);
  if (first == std::string::npos || second == std::string::npos) return {};
  return head.substr(first + 1, second - first - 1);
}

void send_all(int client, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that hung
    // up into an error return instead of a SIGPIPE that would end the test process.
    const ssize_t n = send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

AssetTestHost::AssetTestHost() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0, so bind picks a free one, and getsockname writes it back into address.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 ||
      bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 64) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  if (pipe2(stop_pipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  for (const library::IconTemplate& icon : library::skill_icon_templates()) {
    replies_[path_of(icon.key)] = AssetReply{};
  }
  // Started last, because the thread uses the listener, the pipe and the replies at once.
  acceptor_ = std::thread([this] { serve(); });
}

AssetTestHost::~AssetTestHost() {
  {
    std::lock_guard lock(mutex_);
    // Changed under the mutex, so a worker cannot miss the notification between testing the flag
    // and falling asleep.
    stopped_ = true;
  }
  stopping_.notify_all();
  const char stop = 's';
  (void)!write(stop_pipe_[1], &stop, 1);
  // Only the acceptor appends to workers_, so it must have ended before the loop below walks the
  // list. The mutex is free by now, as workers need it to finish.
  acceptor_.join();
  for (std::thread& worker : workers_) worker.join();
  close(stop_pipe_[0]);
  close(stop_pipe_[1]);
  close(listener_);
}

std::string AssetTestHost::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

void AssetTestHost::set(std::string_view key, AssetReply reply) {
  std::lock_guard lock(mutex_);
  replies_[path_of(key)] = std::move(reply);
}

int AssetTestHost::hits(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(path_of(key));
  return it == hits_.end() ? 0 : it->second;
}

int AssetTestHost::total_requests() const {
  std::lock_guard lock(mutex_);
  return total_;
}

std::string AssetTestHost::picture(std::string_view key) {
  // Drops the five characters before the number: "Icon 01" gives 01 and so icon-01.png.
  const std::string number(icon_of(key).key.substr(5));
  std::ifstream in(
      stdfs::path(VELMOR_SOURCE_DIR) / "assets" / "skill-icons" / ("icon-" + number + ".png"),
      std::ios::binary);
  if (!in) throw std::runtime_error("missing picture of " + std::string(key));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string AssetTestHost::path_of(std::string_view key) {
  return "/system/skill-icons/" + std::string(icon_of(key).digest) + ".png";
}

bool AssetTestHost::wait(std::chrono::milliseconds span) {
  std::unique_lock lock(mutex_);
  // wait_for returns the predicate's value, so a zero span returns at once and still notices a
  // stop.
  return !stopping_.wait_for(lock, span, [this] { return stopped_; });
}

void AssetTestHost::serve() {
  while (true) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    // Tested before the listener, so a connection that is pending at shutdown is not accepted.
    if (fds[1].revents != 0) return;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, client] { handle(client); });
  }
}

void AssetTestHost::handle(int client) {
  // A client that connects and sends nothing would otherwise keep its worker in recv, and the
  // destructor waiting in join.
  timeval timeout{5, 0};
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  const std::string path = read_request_path(client);
  std::optional<AssetReply> reply;
  std::string body;
  {
    std::lock_guard lock(mutex_);
    ++total_;
    ++hits_[path];
    // The reply is copied, so the lock is not held while sending, and a later set does not alter
    // an answer under way.
    if (auto it = replies_.find(path); it != replies_.end()) reply = it->second;
  }
  if (!reply) {
    reply = AssetReply{404, std::string("not found")};
  } else if (!reply->body) {
    for (const library::IconTemplate& icon : library::skill_icon_templates()) {
      if (path_of(icon.key) == path) reply->body = picture(icon.key);
    }
  }
  body = *reply->body;
  if (wait(reply->delay)) {
    send_all(client, "HTTP/1.1 " + std::to_string(reply->status) + " Test\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n");
    if (wait(reply->stall)) {
      send_all(client, reply->cut_short ? std::string_view(body).substr(0, body.size() / 2)
                                        : std::string_view(body));
    }
  }
  shutdown(client, SHUT_RDWR);
  close(client);
}

}  // namespace velmor::testing
