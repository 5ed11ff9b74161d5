// Every seed and every crash input kept under tests/fuzz/corpus/ goes through every fuzz target's
// body, so a change that breaks a reader on an input once found is caught by the ordinary build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"

namespace velmor::fuzz {

// Test names and failure lines show the target's name.
void PrintTo(const FuzzTarget& target, std::ostream* out) { *out << target.name; }

namespace {

namespace stdfs = std::filesystem;

const stdfs::path kCorpus = stdfs::path(VELMOR_SOURCE_DIR) / "tests" / "fuzz" / "corpus";

std::vector<stdfs::path> corpus_files() {
  std::vector<stdfs::path> files;
  for (const auto& entry : stdfs::recursive_directory_iterator(kCorpus)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> bytes_of(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusReplay : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(CorpusReplay, EveryCorpusFileKeepsEveryPromise) {
  const FuzzTarget& target = GetParam();
  const stdfs::path own = kCorpus / std::string(target.name);
  ASSERT_TRUE(stdfs::is_directory(own)) << own;
  EXPECT_FALSE(stdfs::is_empty(own)) << "no seeds for " << target.name;

  const auto files = corpus_files();
  ASSERT_FALSE(files.empty());
  for (const stdfs::path& file : files) {
    const std::vector<uint8_t> input = bytes_of(file);
    try {
      target.body(input.data(), input.size());
    } catch (const FuzzFailure& failure) {
      ADD_FAILURE() << stdfs::relative(file, kCorpus) << ": " << failure.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << stdfs::relative(file, kCorpus) << ": unexpected exception: " << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(kFuzzTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velmor::fuzz
