// Random identifiers: version 4 form, no repeats over many, and a forked child does not repeat
// what its parent makes next.
#include "base/uuid.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

namespace velmor {
namespace {

TEST(UuidTest, VersionFourTextWithoutRepeats) {
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {  // several blocks of random bytes
    const std::string id = uuid_text();
    ASSERT_TRUE(is_uuid_text(id)) << id;
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
}

TEST(UuidTest, AForkedChildDoesNotRepeatItsParentsNextIdentifier) {
  (void)uuid_text();  // random bytes are waiting in this process
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string id = uuid_text();
    _exit(write(pipe_ends[1], id.data(), id.size()) == 36 ? 0 : 1);
  }
  close(pipe_ends[1]);
  const std::string mine = uuid_text();
  char theirs[36];
  ASSERT_EQ(read(pipe_ends[0], theirs, sizeof theirs), 36);
  close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_NE(mine, std::string(theirs, 36));
}

TEST(UuidTest, RecognisesOnlyTheWrittenForm) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"0f0e0d0c-0b0a-4908-8706-050403020100", true},
      {"0F0E0D0C-0B0A-4908-8706-050403020100", false},
      {"0f0e0d0c0b0a-4908-8706-050403020100-", false},
      {"0f0e0d0c-0b0a-4908-8706-05040302010", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_uuid_text(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace velmor
