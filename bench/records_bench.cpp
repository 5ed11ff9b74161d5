// Reading and writing byte arrays over IPC: the `files` argument of a cloud install (read
// straight from the argument text) and a byte-array result (written from the digit table).
//
//   BM_ReadFilesArgument/<MiB>     text of the `files` argument of that size, read per iteration
//   BM_WriteByteArrayResult/<MiB>  a byte array of that many MiB written as a result
//   BM_FilesArgumentPeak/<MiB>     one read without any copy of the text; args_rss.sh runs it
//                                  under /usr/bin/time -v to measure peak memory
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "records/arg_reader.h"
#include "records/downloaded_file.h"
#include "records/record_write.h"

namespace {

using velmor::records::CommandArgs;
using velmor::records::DownloadedSkillFile;

constexpr size_t kMiB = size_t{1} << 20;
constexpr int kFiles = 8;

// Deterministic bytes spread over the whole 0..255 range.
std::vector<uint8_t> sample_bytes(size_t count, uint32_t seed) {
  std::vector<uint8_t> bytes(count);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  return bytes;
}

// An argument object whose `files` text is about `text_bytes` long (a random byte takes about
// 3.6 characters), built in one buffer without regrowth.
std::string files_payload(size_t text_bytes) {
  const size_t content_per_file = text_bytes * 10 / 36 / kFiles;
  std::string payload;
  payload.reserve(content_per_file * kFiles * 4 + 1024);
  payload += "{\"ownerUserId\":\"u\",\"files\":[";
  for (int i = 0; i < kFiles; ++i) {
    if (i > 0) payload += ',';
    const DownloadedSkillFile file{"scripts/file" + std::to_string(i) + ".bin",
                                   sample_bytes(content_per_file, static_cast<uint32_t>(i))};
    velmor::records::append_json(payload, file);
  }
  payload += "]}";
  return payload;
}

size_t read_files(CommandArgs& args) {
  auto files = velmor::records::read_arg<std::vector<DownloadedSkillFile>>(args, "files");
  if (!files) return 0;
  size_t total = 0;
  for (const auto& f : *files) total += f.content.size();
  return total;
}

void BM_ReadFilesArgument(benchmark::State& state) {
  const std::string payload = files_payload(static_cast<size_t>(state.range(0)) * kMiB);
  size_t content = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = payload;
    state.ResumeTiming();
    auto args = CommandArgs::from_json("install_cloud_skill_to_library", std::move(copy));
    content = read_files(args);
    benchmark::DoNotOptimize(content);
  }
  if (content == 0) state.SkipWithError("the argument did not read");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
  state.counters["text_MiB"] = static_cast<double>(payload.size()) / kMiB;
  state.counters["content_MiB"] = static_cast<double>(content) / kMiB;
}
BENCHMARK(BM_ReadFilesArgument)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteByteArrayResult(benchmark::State& state) {
  const std::vector<uint8_t> bytes = sample_bytes(static_cast<size_t>(state.range(0)) * kMiB, 7);
  size_t written = 0;
  for (auto _ : state) {
    std::string result = velmor::records::to_json(bytes);
    written = result.size();
    benchmark::DoNotOptimize(result.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["result_MiB"] = static_cast<double>(written) / kMiB;
}
BENCHMARK(BM_WriteByteArrayResult)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FilesArgumentPeak(benchmark::State& state) {
  size_t text = 0;
  size_t content = 0;
  for (auto _ : state) {
    std::string payload = files_payload(static_cast<size_t>(state.range(0)) * kMiB);
    text = payload.size();
    auto args = CommandArgs::from_json("install_cloud_skill_to_library", std::move(payload));
    content = read_files(args);
    benchmark::DoNotOptimize(content);
  }
  state.counters["text_bytes"] = static_cast<double>(text);
  state.counters["content_bytes"] = static_cast<double>(content);
}
BENCHMARK(BM_FilesArgumentPeak)->Arg(0)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
