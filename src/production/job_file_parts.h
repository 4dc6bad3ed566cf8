#pragma once

// The pieces of a job file's JSON text that job_file.cpp puts together: the image and the
// numbering rule, each written and read in one place.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "production/job_file.h"

namespace velmora {

using Json = nlohmann::ordered_json;

// False, naming the first key of `object` that is not in `known` (`where`: "" for the file,
// else the object's key).
[[nodiscard]] bool OnlyKnownKeys(const Json& object, std::span<const std::string_view> known,
                                 std::string_view where, std::string& error);

// "image": the code file's name, size, sum, SHA-256 and the bytes as hex lines of 32 bytes.
[[nodiscard]] std::optional<Json> ImageJson(const std::string& code_file,
                                            std::span<const std::uint8_t> image,
                                            std::string& error);
// Reads "image" into `job`: false for a missing or malformed one, or bytes that do not match
// their size, sum or SHA-256 (an image edited after the job was saved).
[[nodiscard]] bool ReadImage(const Json& file, JobFile& job, std::string& error);

// "numbering": the range's name, the field's address, and the format with its start, step and
// end, or a list's values.
[[nodiscard]] Json NumberingJson(const SerialRule& rule);
// The rule "numbering" gives, checked as the produce options are checked (the field in the
// part's flash, numbers that fit the format); none, with why in `error`.
[[nodiscard]] std::optional<SerialRule> ReadNumbering(const Json& numbering, std::size_t part_row,
                                                      std::string& error);

}  // namespace velmora
