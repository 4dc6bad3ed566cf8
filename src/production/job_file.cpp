/*
 * Converts a production job to and from JSON text, and moves that text between memory and disk.
 * Reading goes from the file's bytes through the JSON parser, the format check, the settings, the
 * image and the part to the numbering rule, and stops at the first failure with its reason in
 * `error`. The order matters: the image is measured against a part that must be read before it,
 * and the numbering rule needs that part's catalogue row. Writing is two calls, one that builds
 * the text and one that stores it.
 */
#include "production/job_file.h"

#include <nlohmann/json.hpp>

#include "files/file_io.h"
#include "files/utf8_path.h"
#include "image/code_image.h"
#include "image/sha256.h"
#include "isp/part_catalogue.h"
#include "production/job_file_parts.h"

namespace velmora {
namespace {

// A job file larger than this is none: the largest image as hex is well below it.
constexpr std::size_t kLargestJobFile = 16 * 1024 * 1024;

// The keys of the file, in the order they are written; any other key is refused.
constexpr std::string_view kTopKeys[] = {"format",    "title",     "note",    "part",
                                         "sockets",   "detect_ms", "rounds",  "next",
                                         "numbering", "records",   "confirm", "image"};
constexpr std::string_view kRecordKeys[] = {"db", "log"};

// An absent value is written as null rather than left out, so the file still shows its key. The
// readers below treat null and a missing key alike, so it comes back as absent.
template <typename T>
Json OrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json RecordsJson(const JobFile& job) {
  Json records = Json::object();
  records["db"] = OrNull(job.db);
  records["log"] = OrNull(job.log);
  return records;
}

// Leaves `out` as it was when the key is missing or null, so a default set in JobFile survives; an
// empty string counts as given. Fails only on a value of another type.
bool ReadOptionalText(const Json& object, const char* key, std::optional<std::string>& out,
                      std::string& error) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return true;
  if (!found->is_string()) {
    error = std::string("'") + key + "' must be text";
    return false;
  }
  out = found->get<std::string>();
  return true;
}

// Reads through an optional so that a missing key can be told from an empty text: without "next"
// the job keeps "enter", while "next": "" replaces it.
bool ReadText(const Json& object, const char* key, std::string& out, std::string& error) {
  std::optional<std::string> text;
  if (!ReadOptionalText(object, key, text, error)) return false;
  if (text) out = *text;
  return true;
}

bool ReadOptionalCount(const Json& object, const char* key, std::optional<std::uint32_t>& out,
                       std::string& error) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return true;
  // The parser stores only whole numbers without a minus sign as unsigned, so -1 and 2.5 both fail
  // here. The range is tested in 64 bits before narrowing, since 4294967296 would otherwise turn
  // into 0.
  if (!found->is_number_unsigned() || found->get<std::uint64_t>() > UINT32_MAX) {
    error = std::string("'") + key + "' must be a whole number from 0 to 4294967295";
    return false;
  }
  out = found->get<std::uint32_t>();
  return true;
}

// 1. The format first: a newer file may hold keys that this program does not know.
bool CheckFormat(const Json& file, JobFile& job, std::string& error) {
  const auto found = file.find("format");
  if (found == file.end() || !found->is_number_unsigned() || found->get<std::uint64_t>() == 0) {
    error = "it has no 'format' version: it is no job file";
    return false;
  }
  // Compared in 64 bits, before the narrowing below: past this test the value lies between 1 and
  // kFormat, so it fits an int.
  if (found->get<std::uint64_t>() > static_cast<std::uint64_t>(JobFile::kFormat)) {
    error = "it was saved by a newer Velmora (format " + found->dump() +
            "); this one reads format " + std::to_string(JobFile::kFormat) +
            ": use a newer velmora-cli";
    return false;
  }
  job.format = found->get<int>();
  return true;
}

bool ReadSockets(const Json& file, JobFile& job, std::string& error) {
  const auto found = file.find("sockets");
  if (found == file.end() || found->is_null()) return true;
  if (!found->is_array()) {
    error = "'sockets' must be a list of port names";
    return false;
  }
  // Names are appended in file order, which is the order of the sockets. One entry that is not
  // text refuses the whole list, and the caller then drops the partly filled job.
  for (const Json& port : *found) {
    if (!port.is_string()) {
      error = "'sockets' must be a list of port names";
      return false;
    }
    job.ports.push_back(port.get<std::string>());
  }
  return true;
}

bool ReadRecords(const Json& file, JobFile& job, std::string& error) {
  const auto found = file.find("records");
  if (found == file.end() || found->is_null()) return true;
  if (!found->is_object()) {
    error = "'records' must be an object";
    return false;
  }
  // Nested keys are held to the same rule as the top ones, so a misspelt "db" is reported instead
  // of quietly leaving the default database in use.
  if (!OnlyKnownKeys(*found, kRecordKeys, "records", error)) return false;
  return ReadOptionalText(*found, "db", job.db, error) &&
         ReadOptionalText(*found, "log", job.log, error);
}

bool ReadConfirm(const Json& file, JobFile& job, std::string& error) {
  const auto found = file.find("confirm");
  if (found == file.end() || found->is_null()) return true;
  if (!found->is_boolean()) {
    error = "'confirm' must be true or false";
    return false;
  }
  job.confirm = found->get<bool>();
  return true;
}

// 2. What the job does, key by key.
bool ReadSettings(const Json& file, JobFile& job, std::string& error) {
  // The chain stops at the first failure, which keeps that reason in `error`. Unknown keys are
  // refused before any value is read; "numbering" and "image" are allowed here but read later, by
  // ParseJobFile.
  return OnlyKnownKeys(file, kTopKeys, "", error) && ReadText(file, "title", job.title, error) &&
         ReadText(file, "note", job.note, error) && ReadText(file, "part", job.part, error) &&
         ReadSockets(file, job, error) &&
         ReadOptionalCount(file, "detect_ms", job.detect_ms, error) &&
         ReadOptionalCount(file, "rounds", job.rounds, error) &&
         ReadText(file, "next", job.next, error) && ReadRecords(file, job, error) &&
         ReadConfirm(file, job, error);
}

// 3. The image against its digest and the part, then the number's field against the part.
bool CheckPart(const JobFile& job, std::string& error) {
  const std::optional<std::size_t> row = FindPart(job.part);
  if (!row) {
    error = "its part '" + job.part + "' is not one this program knows (see velmora-cli parts)";
    return false;
  }
  // The part is checked by the image's last address, not its size: 4096 bytes end at address 4095.
  if (!CodeFitsPart(*row, static_cast<std::uint32_t>(job.image.size() - 1))) {
    error = "its image (" + FormatCodeSize(static_cast<std::uint32_t>(job.image.size())) +
            ") does not fit the part " + job.part;
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> JobFileText(const JobFile& job, std::string& error) {
  Json file = Json::object();
  // The layout version comes from the program, not from `job.format`, because the keys below are
  // written in this program's layout.
  file["format"] = JobFile::kFormat;
  file["title"] = job.title;
  file["note"] = job.note;
  file["part"] = job.part;
  file["sockets"] = job.ports;
  file["detect_ms"] = OrNull(job.detect_ms);
  file["rounds"] = OrNull(job.rounds);
  file["next"] = job.next;
  file["numbering"] = job.serial ? NumberingJson(*job.serial) : Json(nullptr);
  file["records"] = RecordsJson(job);
  file["confirm"] = job.confirm;
  const std::optional<Json> image = ImageJson(job.code_file, job.image, error);
  if (!image) return std::nullopt;
  file["image"] = *image;
  // Indented by two spaces, with non-ASCII characters left as UTF-8. The strict handler makes dump
  // throw on a string that is not valid UTF-8, rather than replace or drop its bad bytes.
  return file.dump(2, ' ', false, Json::error_handler_t::strict) + "\n";
}

std::optional<JobFile> ParseJobFile(std::string_view text, std::string& error) {
  Json file;
  try {
    file = Json::parse(text);
  } catch (const Json::parse_error& failure) {
    error = "it is cut short or no JSON text (" + std::string(failure.what()) + ")";
    return std::nullopt;
  }
  // A bare number or a list is valid JSON and gets past the parser, but has no keys to look up.
  if (!file.is_object()) {
    error = "it is no job file (no JSON object)";
    return std::nullopt;
  }
  JobFile job;
  if (!CheckFormat(file, job, error) || !ReadSettings(file, job, error)) return std::nullopt;
  if (!ReadImage(file, job, error) || !CheckPart(job, error)) return std::nullopt;
  const auto numbering = file.find("numbering");
  if (numbering != file.end() && !numbering->is_null()) {
    // FindPart can be dereferenced without a test because CheckPart has already refused a part
    // that is not in the catalogue. An absent result means a refused rule; a job without numbering
    // never gets here.
    job.serial = ReadNumbering(*numbering, *FindPart(job.part), error);
    if (!job.serial) return std::nullopt;
  }
  return job;
}

std::optional<LoadedJobFile> ReadJobFile(const std::string& path, std::string& error) {
  const FileContents contents = ReadWholeFile(path, kLargestJobFile);
  if (contents.status != ReadStatus::kOk) {
    // Gives the system's reason when there is one, otherwise says that the size limit was passed;
    // for any other status the path stands alone.
    error = "cannot read job file '" + path + "'" +
            (contents.error ? ": " + contents.error.message()
                            : std::string(contents.status == ReadStatus::kTooLarge
                                              ? ": it is too large for a job file"
                                              : ""));
    return std::nullopt;
  }
  // A view into `contents`, not a copy, so `contents` must outlive the parsing.
  const std::string_view text(reinterpret_cast<const char*>(contents.bytes.data()),
                              contents.bytes.size());
  std::optional<JobFile> job = ParseJobFile(text, error);
  if (!job) {
    error = "job file '" + path + "' is refused: " + error;
    return std::nullopt;
  }
  // Taken over the raw bytes, not the parsed job: a change of spacing alone gives another digest,
  // though the job it describes is the same.
  const std::optional<Sha256Digest> digest = Sha256(contents.bytes, error);
  if (!digest) return std::nullopt;
  return LoadedJobFile{std::move(*job), ToHex(*digest)};
}

bool WriteJobFile(const std::string& path, std::string_view text, bool replace,
                  std::string& error) {
  std::error_code failure;
  // The lookup is made only when replacing is not allowed; with `replace` true the write goes
  // ahead directly.
  if (!replace && std::filesystem::exists(PathFromUtf8(path), failure)) {
    error = "job file '" + path + "' exists already";
    return false;
  }
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  if (!WriteWholeFile(path, bytes, failure)) {
    error = "cannot write job file '" + path + "': " + failure.message();
    return false;
  }
  return true;
}

}  // namespace velmora
