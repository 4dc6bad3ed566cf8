/*
 * Hands lines from a blocking reader thread to callers that can stop waiting. The thread queues
 * each line under the mutex and signals; Next and NextWithin take from the front under the same
 * mutex. End, stop and timeout are looked at only while the queue is empty, so lines that have
 * already arrived are delivered first.
 */
#include "cli/line_reader.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace velmora::cli {
namespace {

// How often a wait for a line looks at the stop request.
constexpr std::chrono::milliseconds kStopCheck(100);

// One line of `in` without its line break; none at the end of the input.
std::optional<std::string> ReadLine(std::FILE* in) {
  std::string line;
  for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
    if (c == '\n') return line;
    line += static_cast<char>(c);
  }
  // A last line without a line break still counts; none means that the input ended with nothing
  // read.
  if (line.empty()) return std::nullopt;
  return line;
}

}  // namespace

LineReader::LineReader() {
  // The thread holds its own share of the state, which therefore outlives the LineReader.
  std::thread([shared = shared_] {
    for (;;) {
      std::optional<std::string> line = ReadLine(stdin);
      // Locked only after the read has returned, so a blocked read never holds up a waiting
      // caller.
      const std::lock_guard lock(shared->mutex);
      if (!line) {
        shared->ended = true;
        shared->arrived.notify_all();
        return;
      }
      // Input with CRLF line ends would otherwise give "q\r" for q and a non-empty line for a bare
      // Enter.
      if (!line->empty() && line->back() == '\r') line->pop_back();
      shared->lines.push_back(std::move(*line));
      shared->arrived.notify_all();
    }
  }).detach();
}

LineReader::Outcome LineReader::Next(const StopRequest& stop, std::string& line) {
  std::unique_lock lock(shared_->mutex);
  while (shared_->lines.empty()) {
    if (shared_->ended) return Outcome::kEnd;
    if (stop.Requested()) return Outcome::kStopped;
    // A stop request does not signal `arrived`, so the wait is kept short and the request looked
    // at again.
    shared_->arrived.wait_for(lock, kStopCheck);
  }
  line = std::move(shared_->lines.front());
  shared_->lines.pop_front();
  return Outcome::kLine;
}

LineReader::Outcome LineReader::NextWithin(std::chrono::milliseconds wait, const StopRequest& stop,
                                           std::string& line) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::unique_lock lock(shared_->mutex);
  while (shared_->lines.empty()) {
    if (shared_->ended) return Outcome::kEnd;
    if (stop.Requested()) return Outcome::kStopped;
    if (std::chrono::steady_clock::now() >= deadline) return Outcome::kWaiting;
    // Sleeps to the nearer of the two times: a wait of 250 ms wakes at about 100, 200 and 250 ms.
    shared_->arrived.wait_until(lock,
                                std::min(deadline, std::chrono::steady_clock::now() + kStopCheck));
  }
  line = std::move(shared_->lines.front());
  shared_->lines.pop_front();
  return Outcome::kLine;
}

}  // namespace velmora::cli
