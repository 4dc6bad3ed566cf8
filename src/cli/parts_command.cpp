/*
 * Prints the part catalogue, one name and size limit in bytes per line.
 */
#include "cli/parts_command.h"

#include <cstdio>

#include "cli/exit_codes.h"
#include "isp/part_catalogue.h"

namespace velmora::cli {

CLI::App* PartsCommand::Register(CLI::App& app) {
  return app.add_subcommand("parts", "List the supported parts and their code size limits");
}

int PartsCommand::Run() {
  for (const PartRow& part : PartCatalogue) {
    // The name is printed by its length, so it needs no terminating null.
    std::printf("%-6.*s %6u bytes\n", static_cast<int>(part.name.size()), part.name.data(),
                static_cast<unsigned>(part.SizeLimitBytes()));
  }
  // Flushing here turns a failed write into a failure exit code.
  return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

}  // namespace velmora::cli
