/*
 * Loads one code file through a view without a progress bar, then prints the name, size and
 * checksum texts that the load left in the view's fields.
 */
#include "cli/info_command.h"

#include <cstdio>
#include <memory>

#include "cli/code_file_option.h"
#include "cli/console_view.h"
#include "cli/exit_codes.h"
#include "isp/load_code_file.h"

namespace velmora::cli {

CLI::App* InfoCommand::Register(CLI::App& app) {
  CLI::App* info = app.add_subcommand("info", "Load a code file and show its size and checksum");
  AddFormatOption(*info, format_);
  // CLI11 keeps a reference to file_ and fills it while parsing, so this object must outlive the
  // parse.
  info->add_option("FILE", file_, "Intel HEX or raw binary code file")->required();
  return info;
}

int InfoCommand::Run() {
  auto image = std::make_unique<CodeImage>();  // 128 KiB: not for the stack
  ConsoleView view(false);
  const CodeFileChoice choice = ChooseCodeFile(file_, format_);
  // The load is given nothing but the image and the view, so the path and format must be set
  // first.
  image->CodeFilePath = choice.full_path;
  image->CodeFileIsHex = choice.is_hex;
  if (!LoadCodeFileOrReport(*image, view)) return kExitFailure;
  std::printf("File Name: %s\nCode Size: %s\nChecksum: %s\n",
              view.Field(CodeField::kFileName).c_str(), view.Field(CodeField::kCodeSize).c_str(),
              view.Field(CodeField::kChecksum).c_str());
  return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

}  // namespace velmora::cli
