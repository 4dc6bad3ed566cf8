#include "app/win32/code_file_chooser.h"

#include <commdlg.h>

#include <cstdio>
#include <vector>

#include "files/wide_text.h"

namespace velmora::win32 {
namespace {

// Long paths are allowed; the dialog's own limit is far above what a user types.
constexpr DWORD kPathChars = 32768;

// "HEX Files (*.HEX)\0*.HEX\0...\0\0" from the filters, in order.
std::wstring FilterText(std::span<const FileFilter> filters) {
  std::wstring text;
  for (const FileFilter& filter : filters) {
    text += Widen(filter.description);
    text.push_back(L'\0');
    text += Widen(filter.pattern);
    text.push_back(L'\0');
  }
  text.push_back(L'\0');
  return text;
}

}  // namespace

std::optional<std::string> ChooseCodeFile(HWND owner) {
  return ChooseFileToOpen(owner, kCodeFileFilters);
}

std::optional<std::string> ChooseFileToOpen(HWND owner, std::span<const FileFilter> choices) {
  const std::wstring filters = FilterText(choices);
  std::vector<wchar_t> path(kPathChars, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = kPathChars;
  dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;  // 6: one file, need not exist
  if (!GetOpenFileNameW(&dialog)) {
    // Zero is a cancel; anything else a dialog that could not be shown.
    if (const DWORD error = CommDlgExtendedError(); error != 0)
      std::fprintf(stderr, "velmora: the open-file dialog failed (error 0x%lx)\n", error);
    return std::nullopt;
  }
  return Narrow(path.data());
}

}  // namespace velmora::win32
