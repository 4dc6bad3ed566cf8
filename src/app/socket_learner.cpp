#include "app/socket_learner.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "app/pinned_ports.h"
#include "files/utf8_path.h"

namespace velmora {
namespace {

// Adds to `found` each link of `folder` under the device it leads to, unless that device
// already has a name there.
void AddLinks(const std::filesystem::path& folder, bool tied_to_usb_port,
              std::map<std::string, Adapter>& found) {
  std::error_code error;
  std::vector<std::filesystem::path> entries;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error))
    entries.push_back(it->path());
  // The order of a folder's entries is the file system's: sorted, the same device always
  // keeps the same name when it has several (an adapter with two interfaces).
  std::sort(entries.begin(), entries.end());
  for (const std::filesystem::path& entry : entries) {
    std::error_code link_error;
    if (!std::filesystem::is_symlink(entry, link_error)) continue;
    const std::filesystem::path device = std::filesystem::canonical(entry, link_error);
    if (link_error) continue;  // a link whose device has just gone
    found.try_emplace(Utf8FromPath(device), Adapter{Utf8FromPath(device), entry, tied_to_usb_port});
  }
}

}  // namespace

AdapterFolders AdapterFoldersIn(const std::filesystem::path& serial_folder) {
  return {serial_folder / "by-id", serial_folder / "by-path"};
}

std::vector<Adapter> ListAdapters(const AdapterFolders& folders) {
  std::map<std::string, Adapter> found;
  AddLinks(folders.by_id, false, found);
  AddLinks(folders.by_path, true, found);
  std::vector<Adapter> adapters;
  for (auto& [device, adapter] : found)
    adapters.push_back(std::move(adapter));
  return adapters;
}

SocketLearner::SocketLearner(std::filesystem::path ports_folder,
                             std::function<std::vector<Adapter>()> list, bool link)
    : ports_folder_(std::move(ports_folder)), list_(std::move(list)), link_(link) {}

std::optional<std::filesystem::path> SocketLearner::PinOf(const ComPortName& socket) const {
  for (const PinnedPort& pin : ReadPinnedPorts(ports_folder_))
    if (pin.name == socket) return pin.target;
  return std::nullopt;
}

void SocketLearner::Begin(const ComPortName& socket) {
  socket_ = socket;
  known_.clear();
  waiting_.reset();
  for (const Adapter& adapter : list_())
    known_.emplace(adapter.device, adapter);
}

SocketLearner::Step SocketLearner::Poll() {
  const std::vector<Adapter> now = list_();
  // 1. An adapter unplugged since is forgotten, and said so: plugged in again, it counts as new.
  for (auto it = known_.begin(); it != known_.end(); ++it) {
    const std::string& device = it->first;
    if (std::any_of(now.begin(), now.end(),
                    [&device](const Adapter& adapter) { return adapter.device == device; }))
      continue;
    Step gone{Event::kUnplugged, it->second, {}, {}};
    known_.erase(it);
    return gone;
  }
  // 2. The first new one is the socket's, once its names have settled.
  for (const Adapter& adapter : now) {
    if (known_.contains(adapter.device)) continue;
    if (adapter.tied_to_usb_port && !Settled(adapter)) return {};
    known_.emplace(adapter.device, adapter);
    waiting_.reset();
    return Pin(adapter);
  }
  return {};
}

bool SocketLearner::Settled(const Adapter& adapter) {
  const auto now = std::chrono::steady_clock::now();
  if (!waiting_ || waiting_->first != adapter.device) {
    waiting_.emplace(adapter.device, now);
    return false;
  }
  return now - waiting_->second >= kByIdSettleMs;
}

SocketLearner::Step SocketLearner::Pin(const Adapter& adapter) {
  // 1. One adapter, one socket: another socket's pin to it refuses it here.
  std::vector<PinnedPort> pins = ReadPinnedPorts(ports_folder_);
  std::erase_if(pins, [this](const PinnedPort& pin) { return pin.name == socket_; });
  if (const std::optional<PinnedPort> owner = FindPinFor(pins, adapter.stable, adapter.device))
    return {Event::kTaken, adapter, owner->name, {}};
  if (!link_) return {Event::kLearned, adapter, {}, {}};
  // 2. The new link is made beside the old one and renamed over it, so the socket always has
  //    one pin or the other, never none.
  std::error_code error;
  std::filesystem::create_directories(ports_folder_, error);
  const std::filesystem::path entry = ports_folder_ / socket_.Shown();
  const bool replaced =
      std::filesystem::symlink_status(entry, error).type() != std::filesystem::file_type::not_found;
  const std::filesystem::path fresh = ports_folder_ / (std::string(socket_.Shown()) + ".new");
  std::filesystem::remove(fresh, error);
  std::filesystem::create_symlink(adapter.stable, fresh, error);
  if (!error) std::filesystem::rename(fresh, entry, error);
  if (error) return {Event::kFailed, adapter, {}, Utf8FromPath(entry) + ": " + error.message()};
  return {replaced ? Event::kReplaced : Event::kLearned, adapter, {}, {}};
}

}  // namespace velmora
