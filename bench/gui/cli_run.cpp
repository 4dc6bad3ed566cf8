/*
 * Makes one update run through the command-line tool as a child process and returns a string:
 * empty for a pass, otherwise the reason. The chip must be started beforehand, since the child
 * gets its folder and code file. Start, finish, exit status and output are checked in that order,
 * and the first failure is returned.
 */
#include "cli_run.h"

#include <QProcess>
#include <QStringList>

namespace velmora::bench {
namespace {

constexpr int kStartLimitMs = 10000;
// A 128 KiB run takes about 20 s; a run still going after this has gone wrong.
constexpr int kRunLimitMs = 120000;

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The tool's last line on stderr: its reason when it failed.
std::string LastErrorLine(QProcess& process) {
  // Trimming drops the closing newline, which would otherwise leave an empty last piece.
  const QList<QByteArray> lines = process.readAllStandardError().trimmed().split('\n');
  return lines.isEmpty() ? std::string() : lines.back().toStdString();
}

}  // namespace

std::string RunThroughCli(const ChipUnderRun& chip, std::string_view part) {
  QProcess process;
  process.setWorkingDirectory(QString::fromStdString(chip.Folder().string()));
  // Reading from the null device ends at once, so the child cannot sit waiting for input.
  process.setStandardInputFile(QProcess::nullDevice());
  const QStringList args = {QStringLiteral("update"),
                            QStringLiteral("--part"),
                            Text(part),
                            QStringLiteral("--port"),
                            QStringLiteral("COM1"),
                            QString::fromStdString(chip.CodeFile().string())};
  process.start(QStringLiteral(VELMORA_CLI_PATH), args);
  if (!process.waitForStarted(kStartLimitMs))
    return "velmora-cli did not start: " + process.errorString().toStdString();
  if (!process.waitForFinished(kRunLimitMs)) {
    // The second wait, bounded too, lets the killed child end before the return.
    process.kill();
    if (!process.waitForFinished(kStartLimitMs)) return "velmora-cli hangs and cannot be killed";
    return "velmora-cli did not end in time";
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return "velmora-cli ended with exit code " + std::to_string(process.exitCode()) + ": " +
           LastErrorLine(process);
  }
  if (!process.readAllStandardOutput().contains("PASS:"))
    return "velmora-cli exited with 0 but printed no \"PASS:\"";
  return {};
}

}  // namespace velmora::bench
