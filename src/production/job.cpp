#include "production/job.h"

#include <algorithm>
#include <cstdio>

#include "image/sha256.h"
#include "isp/isp_texts.h"
#include "isp/load_code_file.h"
#include "isp/part_catalogue.h"
#include "production/production_texts.h"
#include "production/serial_field.h"
#include "production/station_name.h"

namespace velmora {
namespace {

// The device a port opens, followed through its links, so that a record names the adapter
// ("/dev/ttyUSB1") rather than the pin (".../ports/COM2"). Of a link that leads nowhere (an
// adapter unplugged), where it leads: the record then shows what was missing.
std::string DeviceBehind(const ComPortMapper& mapper, const ComPortName& port) {
  const std::optional<std::string> path = mapper.DevicePath(port);
  if (!path) return {};
  const std::filesystem::path entry(*path);
  std::error_code error;
  const std::filesystem::path device = std::filesystem::canonical(entry, error);
  if (!error) return device.string();
  const std::filesystem::path target = std::filesystem::read_symlink(entry, error);
  if (error) return *path;
  return (entry.parent_path() / target).lexically_normal().string();
}

// A number is written over blank bytes only, unless the user means to overwrite: a wrong
// address would otherwise put every chip's number into the middle of its firmware, and every
// chip would pass.
bool FieldIsBlank(const std::optional<SerialRule>& rule, std::span<const std::uint8_t> image,
                  DialogView& view) {
  if (!rule || rule->overwrite) return true;
  const std::span<const std::uint8_t> code = CodeUnderField(image, rule->address, rule->Width());
  if (code.empty()) return true;
  std::string bytes;
  for (const std::uint8_t byte : code) {
    char pair[4];
    std::snprintf(pair, sizeof pair, " %02X", byte);
    bytes += pair;
  }
  char where[96];
  std::snprintf(where, sizeof where, "the serial number's field at 0x%04X (%zu bytes) lies over",
                rule->address, rule->Width());
  view.ReportError(kFieldOverCode);
  view.ShowDetail(std::string(where) + " code:" + bytes +
                  " (not blank, 0xFF): check --serial-at, or give --serial-overwrite to write "
                  "over them");
  return false;
}

// A job file's image, as a loaded code file would have left it; false, after the box a code
// file too large for the buffer gets, when it does not fit.
bool TakeImage(const std::vector<std::uint8_t>& bytes, CodeImage& image, DialogView& view) {
  if (bytes.empty() || bytes.size() > image.CodeBuffer.size()) {
    view.ReportError(kCodeSizeTooLarge);
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), image.CodeBuffer.begin());
  image.CodeSize = static_cast<std::uint32_t>(bytes.size());
  image.CodeChecksum = SumBytes(image.Bytes());
  image.CodeLastAddress = image.CodeSize - 1;
  return true;
}

bool LoadImage(const JobSettings& settings, CodeImage& image, DialogView& view) {
  if (settings.image) return TakeImage(*settings.image, image, view);
  return LoadCodeFileOrReport(image, view);
}

}  // namespace

Job::Job(const JobSettings& settings)
    : mapper_(settings.settings_folder, settings.default_devices),
      detect_window_(settings.detect_window),
      serial_(settings.serial) {
  image_->CodeFilePath = settings.file_path;
  image_->CodeFileIsHex = settings.file_is_hex;
  for (const ComPortName& port : settings.ports)
    sockets_.push_back({port, DeviceBehind(mapper_, port)});
}

std::unique_ptr<Job> Job::Load(const JobSettings& settings, DialogView& view) {
  std::unique_ptr<Job> job(new Job(settings));
  // 1. The image, once for the whole job, with the checks of an Update run.
  if (!LoadImage(settings, *job->image_, view)) return nullptr;
  if (!CodeFitsPart(settings.part_row, job->image_->CodeLastAddress)) {
    view.ReportError(kCodeSizeTooLarge);
    return nullptr;
  }
  if (!FieldIsBlank(settings.serial, job->image_->Bytes(), view)) return nullptr;
  // 2. What identifies it in every record.
  std::string error;
  const std::optional<Sha256Digest> digest = Sha256(job->image_->Bytes(), error);
  if (!digest) {
    view.ReportError(kDigestFailed);
    view.ShowDetail(error);
    return nullptr;
  }
  JobIdentity& identity = job->identity_;
  identity.station = StationName();
  identity.user = UserName();
  identity.part = PartCatalogue[settings.part_row].name;
  identity.file = settings.file_path;
  identity.image_size = job->image_->CodeSize;
  identity.image_sha256 = ToHex(*digest);
  identity.image_sum = static_cast<std::uint16_t>(job->image_->CodeChecksum);
  identity.version = VELMORA_VERSION;
  identity.job_file = settings.job_file;
  identity.job_file_sha256 = settings.job_file_sha256;
  return job;
}

}  // namespace velmora
