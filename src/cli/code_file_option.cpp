#include "cli/code_file_option.h"

#include <filesystem>

#include "app/app_texts.h"
#include "app/load_code_file.h"

namespace velmora::cli {

void AddFormatOption(CLI::App& command, std::string& format) {
  command.add_option("--format", format, "How to read FILE: auto (by its extension), hex or bin")
      ->check(CLI::IsMember({"auto", "hex", "bin"}))
      ->capture_default_str();
}

void ChooseCodeFile(const std::string& file, const std::string& format, CodeImage& image) {
  std::error_code ignored;  // an unresolvable path stays as given; the load then reports it
  std::filesystem::path full = std::filesystem::absolute(file, ignored);
  image.CodeFilePath = full.empty() ? file : full.lexically_normal().string();
  image.CodeFileIsHex = format == "auto" ? IsHexFileName(image.CodeFilePath) : format == "hex";
}

bool LoadChosenFile(CodeImage& image, DialogView& view) {
  const LoadResult result = LoadCodeFile(image, view);
  if (result.outcome == LoadOutcome::kNotRead) {
    view.ReportError(kCodeFileCannotBeOpened);
    view.ShowDetail(image.CodeFilePath + ": " + result.error.message());
  }
  return result.Loaded();
}

}  // namespace velmora::cli
