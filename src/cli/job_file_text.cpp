/*
 * Turns a job into the labelled lines of its summary. The helpers put settings into words,
 * including those that were not given, and JobFileSummary() joins the lines in a fixed order. Only
 * an empty note gets no line at all.
 */
#include "cli/job_file_text.h"

#include <cstdio>

#include "image/code_image.h"

namespace velmora::cli {
namespace {

std::string Line(const char* label, const std::string& value) {
  char head[16];
  // Pads the label to 10 columns so that the values line up: "Part:" is followed by five spaces.
  // The buffer would cut a label longer than 15 characters.
  std::snprintf(head, sizeof head, "%-10s", label);
  return std::string(head) + value + "\n";
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string text;
  // The separator goes in front of a row once there is text, so COM3 and COM4 become "COM3, COM4".
  for (const std::string& row : rows)
    text += (text.empty() ? "" : ", ") + row;
  return text;
}

std::string Numbers(const JobFile& job) {
  if (!job.serial) return "none: every chip gets the image";
  return job.serial->name + ", " + job.serial->Text() +
         (job.serial->overwrite ? ", over the image's bytes" : "");
}

std::string Rounds(const JobFile& job) {
  const std::string next = "next: " + job.next;
  if (!job.rounds) return "until the operator ends the job; " + next;
  return std::to_string(*job.rounds) + "; " + next;
}

std::string Detect(const JobFile& job) {
  if (!job.detect_ms) return "the probes of an update, about 2 s";
  char seconds[32];
  // Dividing by 1000.0 keeps the fraction and %g drops trailing zeros: 1500 gives "1.5 s" and 2000
  // gives "2 s".
  std::snprintf(seconds, sizeof seconds, "%g s", *job.detect_ms / 1000.0);
  return seconds;
}

std::string Records(const JobFile& job) {
  std::string where = job.db ? *job.db : std::string("the default database");
  if (job.log) where += ", and JSON lines in " + *job.log;
  return where;
}

}  // namespace

// The image's sum and SHA-256 are printed as the job holds them, not computed from its bytes, so
// the caller must pass a job that has them filled in.
std::string JobFileSummary(const JobFile& job, const std::string& file_sha256) {
  const auto size = static_cast<std::uint32_t>(job.image.size());
  return Line("Title:", job.title.empty() ? "(none)" : job.title) +
         (job.note.empty() ? std::string() : Line("Note:", job.note)) + Line("Part:", job.part) +
         Line("Image:", job.code_file + " (" + FormatCodeSize(size) + ", sum " +
                            FormatChecksum(job.image_sum) + ")") +
         Line("SHA-256:", job.image_sha256) + Line("Numbers:", Numbers(job)) +
         Line("Sockets:", job.ports.empty() ? "given with --port" : Joined(job.ports)) +
         Line("Rounds:", Rounds(job)) + Line("Detect:", Detect(job)) +
         Line("Records:", Records(job)) +
         Line("Confirm:",
              job.confirm ? "the operator types the SHA-256's first 8 characters" : "no") +
         Line("File:", "SHA-256 " + file_sha256);
}

}  // namespace velmora::cli
