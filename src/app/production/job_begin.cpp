/*
 * Turns the panel's text settings into a loaded job with its records begun, or into one error
 * text. BeginJobFromPanel goes from the cheap checks to the load and last to the records, since
 * the numbering rule needs the part and the records need the loaded job's identity.
 * InspectCodeFile takes the same load path just to learn that identity.
 */
#include "app/production/job_begin.h"

#include <charconv>

#include "image/code_image.h"
#include "isp/part_catalogue.h"
#include "view/headless_view.h"

namespace velmora {
namespace {

// The boxes and detail lines a job's load would have shown, to be shown as one message.
class BoxRecorder : public HeadlessView {
 public:
  void ShowDetail(std::string_view detail) override { Add(detail); }
  void ShowMessageBox(MessageKind, std::string_view text) override { Add(text); }

  [[nodiscard]] const std::string& Text() const { return text_; }

 private:
  // Joins with a line break only between entries: "a" then "b" gives "a\nb".
  void Add(std::string_view line) { text_ += (text_.empty() ? "" : "\n") + std::string(line); }
  std::string text_;
};

bool ReadNumber(const std::string& text, const char* name, std::optional<std::uint64_t>& number,
                std::string& error) {
  // An empty field isn't an error: the number stays as it was, none in a fresh choice.
  if (text.empty()) return true;
  std::uint64_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits that fit 64 bits: "12a" stops early at the "a", while "-1", " 5"
  // and an overflow report a failure.
  if (failure != std::errc() || end != text.data() + text.size()) {
    error = std::string(name) + " takes a number, not '" + text + "'";
    return false;
  }
  number = value;
  return true;
}

// Turns an empty panel field into none, so that later code can tell "not given" from a value.
std::optional<std::string> Given(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// The part the panel names; none for a name not in the catalogue.
std::optional<std::size_t> PanelPart(const ProductionSettings& settings, std::string& error) {
  // An empty name means the default part; only a name that FindPart doesn't know sets the error.
  const std::optional<std::size_t> part = settings.part.empty()
                                              ? std::optional<std::size_t>(DefaultPartIndex)
                                              : FindPart(settings.part);
  if (!part) error = "Unknown part '" + settings.part + "'";
  return part;
}

}  // namespace

std::optional<JobIdentity> InspectCodeFile(const ProductionSettings& settings,
                                           const std::filesystem::path& folder,
                                           std::string& error) {
  const std::optional<std::size_t> part = PanelPart(settings, error);
  if (!part) return std::nullopt;
  // No ports, devices or serial rule: this load serves only to identify the image for the part.
  const JobSettings job{settings.code_file,
                        ReadsAsHex(settings.format, settings.code_file),
                        *part,
                        {},
                        std::nullopt,
                        folder,
                        {},
                        std::nullopt};
  BoxRecorder boxes;
  const std::unique_ptr<Job> loaded = Job::Load(job, boxes);
  if (!loaded) {
    error = boxes.Text();
    return std::nullopt;
  }
  return loaded->Identity();
}

std::optional<SerialChoice> SerialChoiceOf(const ProductionSettings& settings, std::string& error) {
  SerialChoice choice;
  choice.job = Given(settings.job);
  choice.at = Given(settings.serial_at);
  choice.format = Given(settings.serial_format);
  choice.list = Given(settings.serial_list);
  // Stops at the first field that doesn't parse, so the error names that one.
  if (!ReadNumber(settings.serial_start, "The first number", choice.start, error) ||
      !ReadNumber(settings.serial_step, "The step", choice.step, error) ||
      !ReadNumber(settings.serial_end, "The last number", choice.end, error))
    return std::nullopt;
  return choice;
}

std::optional<BegunJob> BeginJobFromPanel(const ProductionSettings& settings,
                                          const std::vector<ComPortName>& ports,
                                          const std::filesystem::path& folder,
                                          std::span<const DeviceRange> default_devices,
                                          std::string& error) {
  // 1. The panel: a part, sockets, a numbering rule that fits the part.
  const std::optional<std::size_t> part = PanelPart(settings, error);
  if (!part) return std::nullopt;
  if (ports.empty()) {
    error = "No socket is checked";
    return std::nullopt;
  }
  std::optional<SerialChoice> serial = SerialChoiceOf(settings, error);
  if (!serial) return std::nullopt;
  RecordChoice choice{Given(settings.db), Given(settings.log), *serial};
  // The job stays null until the load below; an early return destroys the records object with it.
  BegunJob started{std::make_unique<JobRecords>(std::move(choice)), nullptr};
  JobRecords::Problem problem = JobRecords::Problem::kNone;
  const std::optional<SerialRule> rule = started.records->Rule(*part, error, problem);
  // The rule may be none without a failure, so `problem` decides here, not the empty optional. A
  // none rule is passed on to both the load and the records.
  if (problem != JobRecords::Problem::kNone) return std::nullopt;
  // 2. The image, loaded and checked once.
  JobSettings job{settings.code_file,
                  ReadsAsHex(settings.format, settings.code_file),
                  *part,
                  ports,
                  std::nullopt,
                  folder,
                  default_devices,
                  rule};
  // Collects what the load reports through its view, which becomes the error text if no job comes
  // back.
  BoxRecorder boxes;
  started.job = Job::Load(job, boxes);
  if (!started.job) {
    error = boxes.Text();
    return std::nullopt;
  }
  // 3. The records, begun before any chip is touched.
  if (!started.records->Begin(started.job->Identity(), rule, folder, error, problem)) {
    // Puts the consequence before the cause that Begin left in `error`; the loaded job is dropped
    // on return.
    error = "No record can be kept, so no chip is programmed: " + error;
    return std::nullopt;
  }
  return started;
}

}  // namespace velmora
