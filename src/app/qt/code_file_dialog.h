#pragma once

#include <QStringList>
#include <QWidget>
#include <optional>
#include <string>

namespace velmora::qt {

// The Load File dialog: modal, owned by `owner`, the code file filters in order with the first
// in effect, one file, and a typed name that does not exist accepted (the load then finds no
// file and changes nothing). The desktop's own dialog when the platform offers one, else Qt's.
// The chosen full path in the system's encoding, or none when the user cancelled.
[[nodiscard]] std::optional<std::string> AskCodeFile(QWidget* owner);

// The dialog's filters as Qt takes them: "HEX Files (*.HEX) (*.[Hh][Ee][Xx])", ... Each shows
// its text, and its last brackets hold the patterns that every dialog matches (any case).
[[nodiscard]] QStringList CodeFileNameFilters();

}  // namespace velmora::qt
