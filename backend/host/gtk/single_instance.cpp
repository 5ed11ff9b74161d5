// Single instance through flock on a lock file plus a Unix socket for the hand-over.
#include "host/gtk/single_instance.h"

#include <fcntl.h>
#include <gio/gunixsocketaddress.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <string_view>
#include <thread>

#include "base/log.h"
#include "records/json_quote.h"

namespace velmor::host::gtk {
namespace {

// Lets the first launch hold a file lock and makes later launches send it one "activate" line over
// a Unix socket. acquire_or_hand_over must run before listen, because it sets the socket path that
// listen needs. On the receiving side an Incoming on the heap carries a connection through
// read_more and finish_read until close_incoming deletes it. Those reads are asynchronous
// callbacks on the GLib main loop, while hand_over blocks its caller.
constexpr int kConnectAttempts = 60;
// With 60 attempts and a pause after each failed one, a launch gives up after about 3 seconds (60
// * 50 ms).
constexpr auto kConnectPause = std::chrono::milliseconds(50);

std::string working_folder() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// One connection being read: its bytes so far, never more than kMaxHandOverMessage.
struct Incoming {
  // Holds a reference taken in on_incoming and dropped in close_incoming.
  GSocketConnection* connection;
  // Borrowed: it points at SingleInstance::on_activate_, which must outlive the read.
  std::function<void()>* on_activate;
  std::string received;
  char buffer[kMaxHandOverMessage];
};

void finish_read(GObject* source, GAsyncResult* result, gpointer data);

// Asks only for the room that is left: with 1000 bytes received, at most 3096 more. Call it only
// while received is below the limit, since a request for zero bytes would look like the end of the
// stream in finish_read.
void read_more(Incoming* incoming) {
  GInputStream* input = g_io_stream_get_input_stream(G_IO_STREAM(incoming->connection));
  g_input_stream_read_async(input, incoming->buffer,
                            kMaxHandOverMessage - incoming->received.size(), G_PRIORITY_DEFAULT,
                            nullptr, finish_read, incoming);
}

// Frees `incoming`, so a caller must not touch it afterwards.
void close_incoming(Incoming* incoming) {
  g_io_stream_close(G_IO_STREAM(incoming->connection), nullptr, nullptr);
  g_object_unref(incoming->connection);
  delete incoming;
}

// Tests only the prefix, so the full message and the short "activate {}" both count. The callback
// runs before "ok" is written, so the answer tells the sender that the activation has been carried
// out.
void handle_message(Incoming* incoming, std::string_view message) {
  if (!message.starts_with("activate")) return;
  // The arguments and working folder travel with the message but are not used.
  (*incoming->on_activate)();
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(incoming->connection));
  g_output_stream_write_all(out, "ok\n", 3, nullptr, nullptr, nullptr);
}

// Runs after each read: a positive count is data, zero is the end of the stream and a negative one
// an error, which closes the connection without activating. Only the first line is handled; bytes
// after its newline are dropped. Each path either starts another read or closes, never both.
void finish_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* incoming = static_cast<Incoming*>(data);
  const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
  if (n > 0) {
    incoming->received.append(incoming->buffer, static_cast<size_t>(n));
    const size_t newline = incoming->received.find('\n');
    if (newline != std::string::npos) {
      handle_message(incoming, std::string_view(incoming->received).substr(0, newline));
    } else if (incoming->received.size() < kMaxHandOverMessage) {
      read_more(incoming);
      return;
    } else {
      logger("velmor_lib")->warn("closed a single-instance connection that sent too much");
    }
  } else if (n == 0 && !incoming->received.empty()) {
    handle_message(incoming, incoming->received);  // the last line may lack its newline
  }
  close_incoming(incoming);
}

gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  auto* activate = static_cast<std::function<void()>*>(data);
  GSocket* socket = g_socket_connection_get_socket(connection);
  GCredentials* credentials = g_socket_get_credentials(socket, nullptr);
  const bool same_user =
      credentials != nullptr && g_credentials_get_unix_user(credentials, nullptr) == getuid();
  if (credentials != nullptr) g_object_unref(credentials);
  if (!same_user) {
    logger("velmor_lib")->warn("refused a single-instance hand-over from another user");
    return TRUE;
  }
  // The service drops its own reference once this handler returns, so the asynchronous read needs
  // one of its own.
  read_more(new Incoming{G_SOCKET_CONNECTION(g_object_ref(connection)), activate, {}, {}});
  return TRUE;
}

}  // namespace

// The socket file goes before the lock is released. In the other order a new first instance could
// already have created its socket at this path, and the unlink would remove that one.
SingleInstance::~SingleInstance() {
  if (service_ != nullptr) {
    g_socket_service_stop(service_);
    g_object_unref(service_);
    unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) close(lock_fd_);
}

// Returns true as well when no lock can be tried, because the folder is missing or the lock file
// won't open. socket_path_ is then still empty, which turns a later listen into a no-op.
bool SingleInstance::acquire_or_hand_over(const std::vector<std::string>& args) {
  if (runtime_dir_.empty()) {
    logger("velmor_lib")->warn("no private runtime folder; running without single-instance");
    return true;
  }
  const std::string lock_path = runtime_dir_ + "/instance.lock";
  lock_fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd_ < 0) return true;
  socket_path_ = runtime_dir_ + "/instance.sock";
  // LOCK_NB makes a held lock fail at once instead of waiting. On success the descriptor stays
  // open, because closing it would give up the lock.
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return true;
  close(lock_fd_);
  lock_fd_ = -1;
  hand_over(socket_path_, args);
  socket_path_.clear();
  return false;
}

void SingleInstance::hand_over(const std::string& socket_path,
                               const std::vector<std::string>& args) const {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its NUL too, so a length equal to the array size is already too long.
  if (socket_path.size() >= sizeof address.sun_path) return;
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  // Builds one line such as: activate {"argv":["a","b"],"cwd":"/home"}
  std::string message = "activate {\"argv\":[";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) message += ',';
    records::append_json_string(message, args[i]);
  }
  message += "],\"cwd\":";
  records::append_json_string(message, working_folder());
  message += "}\n";
  // The running instance reads no more than this; it ignores the arguments anyway.
  if (message.size() > kMaxHandOverMessage) message = "activate {}\n";
  // The first instance may still be starting up and not yet listening: retry for a while.
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    // Each attempt gets a new socket, because the state of one whose connect failed is
    // unspecified.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      // Bounds the wait for the answer to 3 seconds, in case the running instance is stuck.
      timeval timeout{3, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end this
      // process.
      if (send(fd, message.data(), message.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(message.size())) {
        char answer[8];
        // What the answer says does not matter; the read only holds this launch until the other
        // side has replied, closed or timed out.
        [[maybe_unused]] const ssize_t n = read(fd, answer, sizeof answer);
      }
      close(fd);
      return;
    }
    close(fd);
    std::this_thread::sleep_for(kConnectPause);
  }
}

void SingleInstance::listen(std::function<void()> on_activate) {
  if (socket_path_.empty()) return;
  // Stored in the member first, because the signal handler below is given the member's address.
  on_activate_ = std::move(on_activate);
  // A socket left by a crashed instance is stale: we hold the lock, so nobody else listens.
  unlink(socket_path_.c_str());
  service_ = g_socket_service_new();
  GSocketAddress* address = g_unix_socket_address_new(socket_path_.c_str());
  GError* error = nullptr;
  const gboolean added =
      g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                    G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error);
  g_object_unref(address);
  if (!added) {
    logger("velmor_lib")->warn("cannot listen for second launches: {}", error->message);
    g_error_free(error);
    return;
  }
  chmod(socket_path_.c_str(), 0600);
  g_signal_connect(service_, "incoming", G_CALLBACK(on_incoming), &on_activate_);
  g_socket_service_start(service_);
}

}  // namespace velmor::host::gtk
