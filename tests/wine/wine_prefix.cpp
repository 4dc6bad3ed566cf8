#include "wine_prefix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "program_run.h"
#include "wine_environment.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kLockTimeout = 240s;  // another program making the template
constexpr auto kBootTimeout = 180s;  // wineboot -i, about 15 s on these machines
constexpr auto kToolTimeout = 60s;   // wine --version, reg import, the server's end
constexpr std::string_view kStampName = "velmora-template.txt";
constexpr std::string_view kSettingsFile = "velmora-settings.reg";

// COM1 is the chip; Wine draws the frames and captions of its windows itself (Decorated=N)
// and places them where the program asks (Managed=N), as no window manager would.
std::string RegistryText() {
  return "REGEDIT4\r\n\r\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n"
         "\"COM1\"=\"" +
         std::string(kChipLinkPath) +
         "\"\r\n\r\n"
         "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"
         "\"Managed\"=\"N\"\r\n"
         "\"Decorated\"=\"N\"\r\n";
}

// An exclusive lock on a file, taken within a bounded time and released with the object.
class FileLock {
 public:
  explicit FileLock(const fs::path& file)
      : fd_(open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644)) {}
  ~FileLock() {
    if (fd_ >= 0) close(fd_);  // closing lets go of the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  [[nodiscard]] bool Take(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (fd_ >= 0) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

 private:
  int fd_;
};

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[nodiscard]] bool WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return !out.fail();
}

[[nodiscard]] bool RunWine(const fs::path& prefix, std::vector<std::string> argv,
                           std::chrono::milliseconds timeout, std::string& out,
                           std::string& error) {
  ChildOptions options;
  options.argv = std::move(argv);
  options.environment = WineEnvironment(prefix, "");
  const RunResult result = RunWithTimeout(options, timeout);
  out = result.out;
  if (result.finished && result.exit_code == 0) return true;
  error = Describe(result);
  return false;
}

// What the template is made of: when this changes, the template is made again. (Asking for
// the version touches no prefix, but wine wants an absolute one all the same.)
[[nodiscard]] bool TemplateStamp(const fs::path& folder, std::string& stamp, std::string& error) {
  std::string version;
  if (!RunWine(folder, {"wine", "--version"}, kToolTimeout, version, error)) return false;
  stamp = version + RegistryText();
  return true;
}

// 1. A fresh prefix, booted.
// 2. Our settings imported into its registry.
// 3. Its server ended, which writes the registry to its files.
[[nodiscard]] bool MakeTemplate(const fs::path& prefix, std::string& error) {
  std::string out;
  if (!RunWine(prefix, {"wineboot", "-i"}, kBootTimeout, out, error)) return false;
  const fs::path settings = prefix / "drive_c" / kSettingsFile;
  if (!WriteText(settings, RegistryText())) {
    error = "cannot write " + settings.string();
    return false;
  }
  const std::string windows_name = "C:\\" + std::string(kSettingsFile);
  if (!RunWine(prefix, {"wine", "reg", "import", windows_name}, kToolTimeout, out, error) ||
      !RunWine(prefix, {"wineserver", "-w"}, kToolTimeout, out, error)) {
    (void)RunWine(prefix, {"wineserver", "-k"}, kToolTimeout, out, error);
    return false;
  }
  std::error_code failure;
  fs::remove(settings, failure);
  return true;
}

[[nodiscard]] bool Remake(const fs::path& folder, const std::string& stamp, std::string& error) {
  const fs::path fresh = folder.string() + ".new";
  std::error_code failure;
  fs::remove_all(fresh, failure);
  fs::remove_all(folder, failure);
  if (failure) {
    error = "cannot remove the old template: " + failure.message();
    return false;
  }
  if (!MakeTemplate(fresh, error)) return false;
  if (!WriteText(fresh / kStampName, stamp)) {
    error = "cannot write the template's stamp";
    return false;
  }
  fs::rename(fresh, folder, failure);
  if (failure) error = "cannot put the template in place: " + failure.message();
  return !failure;
}

}  // namespace

bool EnsurePrefixTemplate(const fs::path& folder, std::string& error) {
  std::error_code failure;
  fs::create_directories(folder.parent_path(), failure);
  const FileLock lock(folder.string() + ".lock");
  if (!lock.Take(kLockTimeout)) {
    error = "the prefix template stayed locked by another program";
    return false;
  }
  std::string stamp;
  if (!TemplateStamp(folder, stamp, error)) return false;
  if (ReadText(folder / kStampName) == stamp) return true;
  return Remake(folder, stamp, error);
}

bool AddPorts(const fs::path& prefix, std::span<const PortMapping> ports, std::string& error) {
  // The machine's registry file keeps the ports' key as a section of plain lines.
  const fs::path file = prefix / "system.reg";
  std::string text = ReadText(file);
  const std::string key = "[Software\\\\Wine\\\\Ports]";
  const std::size_t section = text.find(key);
  const std::size_t end_of_line = section == std::string::npos ? section : text.find('\n', section);
  if (end_of_line == std::string::npos) {
    error = "no ports key in " + file.string();
    return false;
  }
  std::string lines;
  for (const PortMapping& port : ports)
    lines += "\"" + port.name + "\"=\"" + port.device + "\"\n";
  text.insert(end_of_line + 1, lines);
  if (!WriteText(file, text)) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

bool CopyPrefix(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code failure;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, failure);
  if (failure) error = "cannot copy the prefix template: " + failure.message();
  return !failure;
}

}  // namespace velmora::testing
