// The first instance's side of the hand-over: a well-formed message activates it and is
// answered; a connection that sends too much without a newline is closed unanswered.
#include "host/gtk/single_instance.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace velmor::host::gtk {
namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs the first instance inside the test process. Each test connects as a plain socket client and
// turns the main loop itself, so client and instance take turns in one thread.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmor-instance-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    instance_.emplace(dir_.string());
    // The folder is new, so nobody else can hold the instance and this must succeed before
    // listening starts.
    ASSERT_TRUE(instance_->acquire_or_hand_over({}));
    instance_->listen([this] { ++activations_; });
  }
  void TearDown() override {
    // The instance goes first, while the folder with its socket still exists.
    instance_.reset();
    std::error_code ignored;
    stdfs::remove_all(dir_, ignored);
  }

  int connect_client() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (dir_ / "instance.sock").string();
    // The length plus one copies the closing null as well. The path is 41 characters long, which
    // fits the small fixed array in sockaddr_un.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
  }

  // Runs the main loop until the instance has answered and closed the connection (what it
  // answered), or until a time-out (nullopt: the connection is still open).
  static std::optional<std::string> answer_before_close(int fd) {
    std::string answer;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
      // FALSE keeps the iteration from blocking, so the deadline is still checked when no event
      // arrives.
      g_main_context_iteration(nullptr, FALSE);
      char buffer[64];
      // A blocking read would hang here: the instance can answer only when this same thread runs
      // the main loop again.
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) answer.append(buffer, static_cast<size_t>(n));
      // Zero means the other side closed. An error such as a reset counts as closed too, since
      // closing with unread input can show up that way; "no data yet" goes round again.
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return answer;
    }
    return std::nullopt;
  }

  stdfs::path dir_;
  std::optional<SingleInstance> instance_;
  int activations_ = 0;
};

TEST_F(SingleInstanceTest, AnActivateMessageShowsTheInstanceAndIsAnswered) {
  // The second message has an empty argv and a cwd of 3000 characters, so a long message within
  // the limit is still accepted.
  for (const std::string& message :
       {std::string("activate {\"argv\":[\"velmor\"],\"cwd\":\"/home/u\"}\n"),
        std::string("activate {\"argv\":[],\"cwd\":\"") + std::string(3000, 'd') + "\"}\n"}) {
    const int fd = connect_client();
    ASSERT_EQ(::send(fd, message.data(), message.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(message.size()));
    EXPECT_EQ(answer_before_close(fd), "ok\n");
    ::close(fd);
  }
  EXPECT_EQ(activations_, 2);
}

TEST_F(SingleInstanceTest, TooLongAMessageIsClosedUnanswered) {
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"no newline", std::string(64 * 1024, 'a')},
      {"newline past the limit", "activate " + std::string(kMaxHandOverMessage, 'x') + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = connect_client();
    ASSERT_EQ(::send(fd, c.message.data(), c.message.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(c.message.size()));
    // An empty text means closed without an answer; a connection left open would give nullopt and
    // fail as well.
    EXPECT_EQ(answer_before_close(fd), "");
    ::close(fd);
  }
  EXPECT_EQ(activations_, 0);
}

}  // namespace
}  // namespace velmor::host::gtk
