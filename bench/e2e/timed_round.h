#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "isp/stop_request.h"
#include "memory_records.h"
#include "phase_times.h"
#include "production/job.h"
#include "production/station.h"
#include "sim/simulator.h"
#include "socket_cpu_observer.h"
#include "support/scratch_folder.h"

namespace velmora::bench {

// A production fixture without hardware: a scratch settings folder whose ports/COM1..COMn lead
// to a simulated chip each, one job over all of them, records kept in memory.
struct RoundSetup {
  std::size_t sockets = 1;
  std::uint32_t code_size = 131072;
  std::string part = "KX111";
  sim::SimOptions chip;  // every socket's; the link is set per socket
  // The simulators' threads wake for their replies as close to the wire model's time as the
  // system allows (see StartChip). False leaves them at the system's timer slack.
  bool fine_chip_timer = true;
};

// One socket's chip in one round.
struct SocketRun {
  ChipResult result = ChipResult::kFail;
  std::string
      why;  // when it did not pass with the image: the step and the boxes, or what is missing
  Nanos duration{};  // the record's
  Nanos host_cpu{};  // the processor time of the socket's thread, the record's storing included
  bool image_matches = false;  // the chip holds the image, as the simulator reported the run
};

// One round as the engine ran it.
struct TimedRound {
  std::uint32_t number = 0;  // from 1
  std::vector<SocketRun> sockets;
  Nanos wall{};         // RunRound, from the call to its return
  Nanos process_cpu{};  // of the whole process over the call: host and simulators alike

  // Every socket's chip passed and holds the image.
  [[nodiscard]] bool Passed() const;
  // The processor time of the sockets' threads together.
  [[nodiscard]] Nanos HostCpu() const;
};

class RoundFixture {
 public:
  explicit RoundFixture(const RoundSetup& setup);
  ~RoundFixture();
  RoundFixture(const RoundFixture&) = delete;
  RoundFixture& operator=(const RoundFixture&) = delete;

  // Not empty: the fixture could not be set up, and no round can run.
  [[nodiscard]] const std::string& Error() const { return error_; }
  // The next round, timed, and every socket's outcome checked against its chip.
  [[nodiscard]] TimedRound Run();
  // Another host (a window) ran one round on the chips: its runs' reports are dropped, so that
  // the next round of this fixture is matched with its own. What the chips saw of the runs that
  // did not finish, a line each ("COM3: the chip's run: ...").
  std::vector<std::string> SkipChipRuns();
  // The settings folder: ports/COM1... lead to the chips, code.bin is the job's image.
  [[nodiscard]] const std::filesystem::path& Folder() const { return folder_.path(); }

 private:
  [[nodiscard]] bool StartChips(const RoundSetup& setup, std::vector<ComPortName>& ports);
  [[nodiscard]] bool LoadJob(const RoundSetup& setup, const std::vector<ComPortName>& ports);
  [[nodiscard]] SocketRun Collect(std::size_t socket, std::uint32_t round);

  // Declared in this order so that they go in the reverse one: the engine, the chips (removing
  // their links), then the folder.
  support::ScratchFolder folder_;
  std::vector<std::uint8_t> image_;
  std::vector<std::unique_ptr<sim::Simulator>> chips_;
  std::unique_ptr<Job> job_;
  MemoryRecords records_;
  SocketCpuObserver observer_;
  std::unique_ptr<Station> line_;
  StopRequest never_;  // nobody stops a benchmark's round
  std::string error_;
};

}  // namespace velmora::bench
