// velmora-cli ports learn run as an operator runs it: its answers typed into its standard input,
// adapters "plugged in" as pseudo-terminals whose stable names appear in a by-id or by-path
// folder of the test's own, as udev makes them on a hot-plug.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One pseudo-terminal standing in for a USB adapter's device.
class PtyDevice {
 public:
  PtyDevice() {
    fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) ADD_FAILURE() << "no pty";
    const char* name = fd_ >= 0 ? ptsname(fd_) : nullptr;
    if (name != nullptr) path_ = name;
  }
  ~PtyDevice() {
    if (fd_ >= 0) close(fd_);
  }
  PtyDevice(const PtyDevice&) = delete;
  PtyDevice& operator=(const PtyDevice&) = delete;
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// velmora-cli with a pipe for its input, and its stdout and stderr read together, as an
// operator's terminal shows them.
class Operator {
 public:
  Operator(const std::vector<std::string>& args, const fs::path& cwd) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0 || dup2(out[1], 2) < 0 ||
          chdir(cwd.c_str()) != 0)
        _exit(127);
      std::vector<char*> argv;
      for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~Operator() {
    if (in_ >= 0) close(in_);
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  Operator(const Operator&) = delete;
  Operator& operator=(const Operator&) = delete;

  void Type(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // Reads until `text` appears after what an earlier wait found; false after 10 s without it.
  [[nodiscard]] bool WaitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      const std::size_t at = output_.find(text, seen_);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline || !ReadSome()) return false;
    }
  }

  // Closes the input, reads to the end and returns the exit status.
  [[nodiscard]] int End() {
    close(in_);
    in_ = -1;
    while (ReadSome()) {
    }
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  [[nodiscard]] const std::string& output() const { return output_; }

 private:
  bool ReadSome() {
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, 100) < 0) return false;
    if (p.revents == 0) return true;
    char buffer[4096];
    const ssize_t got = read(out_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  bool ended_ = false;
  std::string output_;
  std::size_t seen_ = 0;
};

// What the operator does, in order.
struct Act {
  enum Kind { kExpect, kType, kPlug, kPlugNoSerial, kUnplug } kind;
  std::string text;  // kExpect: the output to wait for; kType: the line; plugs: the adapter
};
Act Expect(std::string text) {
  return {Act::kExpect, std::move(text)};
}
Act Type(std::string line) {
  return {Act::kType, std::move(line)};
}
Act Plug(std::string adapter) {
  return {Act::kPlug, std::move(adapter)};
}
Act PlugNoSerial(std::string adapter) {
  return {Act::kPlugNoSerial, std::move(adapter)};
}
Act Unplug(std::string adapter) {
  return {Act::kUnplug, std::move(adapter)};
}

struct Case {
  const char* name;
  std::vector<std::string> options;
  std::map<std::string, std::string> pins_before;  // socket -> link text, made before the run
  std::vector<Act> acts;
  std::map<std::string, std::string> pins_after;  // socket -> link text (by-id/..., by-path/...)
};

std::string ById(const std::string& adapter) {
  return "by-id/usb-" + adapter + "-if00-port0";
}
std::string ByPath(const std::string& adapter) {
  return "by-path/pci-0000:00:14.0-usb-0:" + adapter + ":1.0-port0";
}
std::string Prompt(const std::string& socket) {
  return "Plug in the adapter of socket " + socket + " (Enter to skip, q to end)";
}

class PortsLearnTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // A velmora-cli that ended early must fail the case, not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    fs::create_directories(serial_ / "by-id");
    fs::create_directories(serial_ / "by-path");
  }

  void Do(const Act& act, Operator& op) {
    switch (act.kind) {
      case Act::kExpect:
        ASSERT_TRUE(op.WaitFor(act.text)) << "waiting for: " << act.text << "\n" << op.output();
        break;
      case Act::kType:
        op.Type(act.text);
        break;
      case Act::kPlug:
      case Act::kPlugNoSerial: {
        // A new device, then its stable names, as udev makes them.
        devices_[act.text] = std::make_unique<PtyDevice>();
        const std::string& device = devices_[act.text]->path();
        fs::create_symlink(device, serial_ / ByPath(act.text));
        if (act.kind == Act::kPlug) fs::create_symlink(device, serial_ / ById(act.text));
        break;
      }
      case Act::kUnplug:
        fs::remove(serial_ / ById(act.text));
        fs::remove(serial_ / ByPath(act.text));
        devices_.erase(act.text);
        break;
    }
  }

  std::map<std::string, std::string> Pins() const {
    std::map<std::string, std::string> pins;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(settings_ / "ports", error)) {
      const fs::path target = fs::read_symlink(entry.path());
      pins[entry.path().filename().string()] = target.lexically_relative(serial_).string();
    }
    return pins;
  }

  testing::TempDir dir_;
  fs::path serial_ = dir_.path() / "serial";
  fs::path settings_ = dir_.path() / "settings";
  std::map<std::string, std::unique_ptr<PtyDevice>> devices_;
};

TEST_P(PortsLearnTest, PinsTheSocketsAsTheOperatorPlugsThem) {
  const Case& c = GetParam();
  fs::create_directories(settings_);
  for (const auto& [socket, target] : c.pins_before) {
    fs::create_directories(settings_ / "ports");
    fs::create_symlink(serial_ / target, settings_ / "ports" / socket);
  }
  std::vector<std::string> args = {VELMORA_CLI_PATH, "ports", "learn", "--serial-folder",
                                   serial_.string()};
  args.insert(args.end(), c.options.begin(), c.options.end());
  // An adapter plugged in before the run starts is no socket's.
  devices_["EARLY"] = std::make_unique<PtyDevice>();
  fs::create_symlink(devices_["EARLY"]->path(), serial_ / ById("EARLY"));
  Operator op(args, settings_);
  for (const Act& act : c.acts) {
    ASSERT_NO_FATAL_FAILURE(Do(act, op));
  }
  EXPECT_EQ(op.End(), 0) << op.output();
  EXPECT_EQ(Pins(), c.pins_after) << op.output();
  // velmora-cli ports names each pinned socket's adapter, plugged in or not.
  const testing::ProcessResult ports = testing::RunProcess({VELMORA_CLI_PATH, "ports"}, settings_);
  EXPECT_EQ(ports.exit_code, 0) << ports.err;
  for (const auto& [socket, target] : c.pins_after) {
    const std::string adapter = fs::path(target).filename().string();
    bool named = false;
    std::istringstream lines(ports.out);
    for (std::string line; std::getline(lines, line);)
      named = named || (line.starts_with(socket + " ") && line.find(adapter) != std::string::npos);
    EXPECT_TRUE(named) << socket << " " << adapter << "\n" << ports.out;
  }
  if (const char* picture = std::getenv("VELMORA_LEARN_PICTURE");
      picture != nullptr && std::string(c.name) == "InOrder")
    testing::TempDir::WriteTo(picture,
                              std::vector<std::uint8_t>(op.output().begin(), op.output().end()));
}

const Case kCases[] = {
    {"InOrder",
     {},
     {},
     {Expect(Prompt("COM1")), Plug("A"), Expect("COM1 -> "), Expect(Prompt("COM2")), Plug("B"),
      Expect("COM2 -> "), Expect(Prompt("COM3")), Type("q"), Expect("2 sockets learned")},
     {{"COM1", ById("A")}, {"COM2", ById("B")}}},
    {"FromAndSkip",
     {"--from", "3"},
     {},
     {Expect(Prompt("COM3")), Type(""), Expect("COM3 skipped"), Expect(Prompt("COM4")), Plug("A"),
      Expect("COM4 -> "), Type("q"), Expect("1 socket learned")},
     {{"COM4", ById("A")}}},
    {"AdapterPluggedTwice",
     {},
     {},
     {Expect(Prompt("COM1")), Plug("A"), Expect("COM1 -> "), Expect(Prompt("COM2")), Unplug("A"),
      Expect("usb-A-if00-port0 unplugged"), Plug("A"),
      Expect("This adapter is socket COM1's already"), Plug("B"), Expect("COM2 -> "), Type("q")},
     {{"COM1", ById("A")}, {"COM2", ById("B")}}},
    {"OldLinkKept",
     {},
     {{"COM1", ById("OLD")}},
     {Expect("COM1 is pinned to "), Expect(Prompt("COM2")), Plug("A"), Expect("COM2 -> "),
      Type("q")},
     {{"COM1", ById("OLD")}, {"COM2", ById("A")}}},
    {"OldLinkReplaced",
     {"--replace"},
     {{"COM1", ById("OLD")}},
     {Expect(Prompt("COM1")), Plug("A"), Expect("(its old link replaced)"), Type("q")},
     {{"COM1", ById("A")}}},
    {"NoSerialNumber",
     {},
     {},
     {Expect(Prompt("COM1")), PlugNoSerial("A"), Expect("COM1 -> "),
      Expect("is tied to the USB port"), Type("q")},
     {{"COM1", ByPath("A")}}},
    {"QuitAtOnce", {}, {}, {Expect(Prompt("COM1")), Type("q"), Expect("0 sockets learned")}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PortsLearnTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
