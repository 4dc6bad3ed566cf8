#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/production/job_records.h"
#include "app/production/production_settings.h"
#include "production/job.h"
#include "serial/com_port_name.h"
#include "serial/port_mapper.h"

namespace velmora {

// A job begun from the production window's panel: the image loaded and checked once, the
// records begun (and the numbers' range opened) before any chip is touched.
struct BegunJob {
  std::unique_ptr<JobRecords> records;
  std::unique_ptr<Job> job;
};

// Begins the job that `settings` describe on `ports`, the settings files and default devices
// of the window's folder. None, with what the window shows in `error` (the boxes' texts and the
// system's reasons, a line each), when it cannot begin.
[[nodiscard]] std::optional<BegunJob> BeginJobFromPanel(
    const ProductionSettings& settings, const std::vector<ComPortName>& ports,
    const std::filesystem::path& folder, std::span<const DeviceRange> default_devices,
    std::string& error);

// What the panel's code file is, as Load File shows it (size, sum, SHA-256), checked against
// the panel's part. None, with why, when it cannot be used.
[[nodiscard]] std::optional<JobIdentity> InspectCodeFile(const ProductionSettings& settings,
                                                         const std::filesystem::path& folder,
                                                         std::string& error);

// The numbering choice of the panel's fields (empty fields are not given). None, with why,
// when a number field holds no number.
[[nodiscard]] std::optional<SerialChoice> SerialChoiceOf(const ProductionSettings& settings,
                                                         std::string& error);

}  // namespace velmora
