/*
 * Scans the raw argument array for the program's own options using no Qt type, so it needs no
 * application object. Both functions start at index 1, compare whole arguments and pass over
 * unknown ones without an error.
 */
#include "app/qt/command_line.h"

#include <string_view>

namespace velmora::qt {
namespace {

constexpr char kHelp[] =
    "Usage: velmora [--help] [--version] [--production] [Qt options]\n"
    "\n"
    "Velmora: programs 8051-family microcontrollers through their serial boot loader.\n"
    "\n"
    "Opens the Velmora window. Load File chooses the code file (Intel HEX or a raw binary\n"
    "image); Update 8051 finds the chip's boot loader on the selected port while you reset the\n"
    "chip, erases its flash and writes the image block by block. The settings files\n"
    "(ComPort.LOG, GUI.LOG) and the ports/ folder are kept in the folder velmora is started in.\n"
    "\n"
    "Options:\n"
    "  --help        print this help and exit\n"
    "  --version     print the version and exit\n"
    "  --production  open the production window: a tile per socket of a fixture, Start for\n"
    "                each round, every chip recorded (its settings in Production.ini)\n"
    "\n"
    "Qt's own options, such as -platform offscreen, are passed on to Qt.\n";

}  // namespace

// The first match wins: "--version --help" prints only the version. An empty result means that
// startup goes on, while 0 is an exit code.
std::optional<int> HandleInfoOptions(int argc, char** argv, std::FILE* out) {
  for (int i = 1; i < argc; ++i) {
    // The view makes == compare characters; two char pointers would compare addresses.
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, out);
      return 0;
    }
    if (arg == "--version") {
      // VELMORA_VERSION must expand to a string literal, because the compiler joins it to its
      // neighbours.
      std::fputs("velmora " VELMORA_VERSION "\n", out);
      return 0;
    }
  }
  return std::nullopt;
}

bool WantsProductionWindow(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--production") return true;
  }
  return false;
}

}  // namespace velmora::qt
