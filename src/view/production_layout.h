#pragma once

#include "view/view_texts.h"
#include "view/window_layout.h"

namespace velmora {

// The native production window as its template gives it (see window_layout.h for the units and
// the rows), and how its controls follow the window when it is resized. Its job panel is the
// left column, its full height; on the right the tiles of the sockets fill the frame at the top,
// which grows with the window, as does the history at the bottom.

inline constexpr int kProductionCodeFileId = 1100;
inline constexpr int kProductionLoadFileId = 1101;
inline constexpr int kProductionImageInfoId = 1102;
inline constexpr int kProductionFormatId = 1103;
inline constexpr int kProductionPartId = 1104;
inline constexpr int kProductionSocketsId = 1105;
inline constexpr int kProductionLogId = 1106;
inline constexpr int kProductionTileAreaId = 1107;
inline constexpr int kProductionStartId = 1108;
inline constexpr int kProductionStopId = 1109;
inline constexpr int kProductionNextAutoId = 1110;
inline constexpr int kProductionNextSecondsId = 1111;
inline constexpr int kProductionSecondsUnitId = 1112;
inline constexpr int kProductionSoundId = 1113;
inline constexpr int kProductionLockId = 1114;
inline constexpr int kProductionTotalsId = 1115;
inline constexpr int kProductionStatusId = 1116;
inline constexpr int kProductionHistoryId = 1117;
// The numbering fields, as the console's --job and --serial-... options and --db take them, and
// Choose for the number list's file.
inline constexpr int kProductionJobId = 1118;
inline constexpr int kProductionSerialAtId = 1119;
inline constexpr int kProductionSerialFormatId = 1120;
inline constexpr int kProductionSerialStartId = 1121;
inline constexpr int kProductionSerialStepId = 1122;
inline constexpr int kProductionSerialEndId = 1123;
inline constexpr int kProductionSerialListId = 1124;
inline constexpr int kProductionChooseListId = 1125;
inline constexpr int kProductionDbId = 1126;
// Their labels, and the JSON log's: a build without databases hides the numbering rows and
// moves the log's row up into their place.
inline constexpr int kProductionJobLabelId = 1127;
inline constexpr int kProductionSerialAtLabelId = 1128;
inline constexpr int kProductionSerialFormatLabelId = 1129;
inline constexpr int kProductionSerialStartLabelId = 1130;
inline constexpr int kProductionSerialStepLabelId = 1131;
inline constexpr int kProductionSerialEndLabelId = 1132;
inline constexpr int kProductionSerialListLabelId = 1133;
inline constexpr int kProductionDbLabelId = 1134;
inline constexpr int kProductionLogLabelId = 1135;
// The tiles, made when a job begins: this id and those after it, one a socket.
inline constexpr int kProductionFirstTileId = 1200;

inline constexpr DialogTemplate kProductionWindow{"Velmora Production", "Arial", 9, 560, 340};

inline constexpr ControlRow kProductionWindowControls[] = {
    {kNoControlId, ControlKind::kGroupBox, "Job", {7, 7, 200, 326}},
    {kNoControlId, ControlKind::kLabel, "Code file:", {14, 21, 46, 8}},
    {kProductionCodeFileId, ControlKind::kEditField, "", {62, 19, 90, 12}, kScrollsSideways},
    {kProductionLoadFileId, ControlKind::kPushButton, "Load File...", {155, 18, 46, 14}},
    {kProductionImageInfoId,
     ControlKind::kEditField,
     "",
     {14, 35, 187, 38},
     kReadOnly | kMultiLine},
    {kNoControlId, ControlKind::kLabel, "Format:", {14, 80, 46, 8}},
    {kProductionFormatId, ControlKind::kChoiceList, "", {62, 78, 50, 60}, kTabStop},
    {kNoControlId, ControlKind::kLabel, "Part:", {14, 96, 46, 8}},
    {kProductionPartId,
     ControlKind::kChoiceList,
     "",
     {62, 94, 80, 120},
     kVerticalScroll | kTabStop},
    {kNoControlId, ControlKind::kLabel, "Sockets:", {14, 112, 46, 8}},
    {kProductionSocketsId, ControlKind::kCheckList, "", {62, 110, 139, 69}, kBorder | kTabStop},
    {kProductionJobLabelId, ControlKind::kLabel, "Job name:", {14, 187, 46, 8}},
    {kProductionJobId, ControlKind::kEditField, "", {62, 185, 139, 12}, kScrollsSideways},
    {kProductionSerialAtLabelId, ControlKind::kLabel, "Number at:", {14, 203, 46, 8}},
    {kProductionSerialAtId, ControlKind::kEditField, "", {62, 201, 139, 12}, kScrollsSideways},
    {kProductionSerialFormatLabelId, ControlKind::kLabel, "Format:", {14, 219, 46, 8}},
    {kProductionSerialFormatId, ControlKind::kEditField, "", {62, 217, 139, 12}, kScrollsSideways},
    {kProductionSerialStartLabelId, ControlKind::kLabel, "First number:", {14, 235, 46, 8}},
    {kProductionSerialStartId, ControlKind::kEditField, "", {62, 233, 139, 12}, kScrollsSideways},
    {kProductionSerialStepLabelId, ControlKind::kLabel, "Step:", {14, 251, 46, 8}},
    {kProductionSerialStepId, ControlKind::kEditField, "", {62, 249, 139, 12}, kScrollsSideways},
    {kProductionSerialEndLabelId, ControlKind::kLabel, "Last number:", {14, 267, 46, 8}},
    {kProductionSerialEndId, ControlKind::kEditField, "", {62, 265, 139, 12}, kScrollsSideways},
    {kProductionSerialListLabelId, ControlKind::kLabel, "Number list:", {14, 283, 46, 8}},
    {kProductionSerialListId, ControlKind::kEditField, "", {62, 281, 119, 12}, kScrollsSideways},
    {kProductionChooseListId, ControlKind::kPushButton, "...", {184, 280, 17, 14}},
    {kProductionDbLabelId, ControlKind::kLabel, "Database:", {14, 299, 46, 8}},
    {kProductionDbId, ControlKind::kEditField, "", {62, 297, 139, 12}, kScrollsSideways},
    {kProductionLogLabelId, ControlKind::kLabel, "JSON log:", {14, 315, 46, 8}},
    {kProductionLogId, ControlKind::kEditField, "", {62, 313, 139, 12}, kScrollsSideways},
    {kProductionTileAreaId, ControlKind::kGroupBox, "Sockets", {212, 7, 341, 150}},
    {kProductionStartId, ControlKind::kPushButton, "Start", {212, 162, 80, 28}, kTabStop},
    {kProductionStopId, ControlKind::kPushButton, "Stop", {296, 162, 44, 28}, kTabStop},
    {kProductionNextAutoId,
     ControlKind::kCheckBox,
     "Start the next round after",
     {348, 163, 100, 10}},
    {kProductionNextSecondsId, ControlKind::kEditField, "", {449, 161, 28, 12}, kScrollsSideways},
    {kProductionSecondsUnitId, ControlKind::kLabel, "s", {480, 163, 10, 8}},
    {kProductionSoundId, ControlKind::kCheckBox, "Sound", {348, 179, 40, 10}},
    {kProductionLockId, ControlKind::kCheckBox, "Lock settings", {400, 179, 80, 10}},
    {kProductionTotalsId, ControlKind::kLabel, "", {212, 202, 341, 8}, kNoMnemonic},
    {kProductionStatusId, ControlKind::kLabel, "", {212, 213, 341, 16}, kNoMnemonic},
    {kProductionHistoryId, ControlKind::kReportList, "", {212, 232, 341, 101}, kBorder | kTabStop},
};

// The numbering rows, labels and Choose with their fields: what a build without databases
// hides, as the Qt window leaves them out.
inline constexpr int kProductionNumberingIds[] = {
    kProductionJobLabelId,
    kProductionJobId,
    kProductionSerialAtLabelId,
    kProductionSerialAtId,
    kProductionSerialFormatLabelId,
    kProductionSerialFormatId,
    kProductionSerialStartLabelId,
    kProductionSerialStartId,
    kProductionSerialStepLabelId,
    kProductionSerialStepId,
    kProductionSerialEndLabelId,
    kProductionSerialEndId,
    kProductionSerialListLabelId,
    kProductionSerialListId,
    kProductionChooseListId,
    kProductionDbLabelId,
    kProductionDbId,
};

// What an empty field stands for, shown in it greyed while the panel takes input (the Qt
// window's placeholders).
struct FieldHint {
  int id;
  std::string_view hint;
};
inline constexpr FieldHint kProductionFieldHints[] = {
    {kProductionJobId, "board-a (numbers chips)"},
    {kProductionSerialAtId, "0x7FF0"},
    {kProductionSerialFormatId, "u32le, bcd:8, ascii:6"},
    {kProductionSerialStartId, "a new job's"},
    {kProductionSerialStepId, "1"},
    {kProductionSerialEndId, "none"},
    {kProductionSerialListId, "a file of MACs"},
    {kProductionDbId, "sqlite:velmora-production.db"},
    {kProductionLogId, "records.jsonl"},
};

// The hint of the field `id`; empty for a control without one.
[[nodiscard]] constexpr std::string_view ProductionFieldHint(int id) {
  for (const FieldHint& field : kProductionFieldHints)
    if (field.id == id) return field.hint;
  return {};
}

// The files Choose offers for the number list: one value a line.
inline constexpr FileFilter kNumberListFilters[] = {
    {"Text Files (*.TXT)", "*.TXT"},
    {"All Files (*.*)", "*.*"},
};

// How a control follows the window: the share of the window's growth (in each direction) by
// which it moves, and by which it grows. A control without a row keeps its place and size.
struct ControlAnchor {
  int id;
  double move_x, move_y, grow_x, grow_y;
};

// The tiles and the history share the height the window gains; the controls between them move
// down with the tiles' half.
inline constexpr ControlAnchor kProductionAnchors[] = {
    {kProductionTileAreaId, 0, 0, 1, 0.5},    {kProductionStartId, 0, 0.5, 0, 0},
    {kProductionStopId, 0, 0.5, 0, 0},        {kProductionNextAutoId, 0, 0.5, 0, 0},
    {kProductionNextSecondsId, 0, 0.5, 0, 0}, {kProductionSecondsUnitId, 0, 0.5, 0, 0},
    {kProductionSoundId, 0, 0.5, 0, 0},       {kProductionLockId, 0, 0.5, 0, 0},
    {kProductionTotalsId, 0, 0.5, 1, 0},      {kProductionStatusId, 0, 0.5, 1, 0},
    {kProductionHistoryId, 0, 0.5, 1, 0.5},
};

struct PixelRect {
  int x, y, width, height;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Where a control of rectangle `first` (at the window's first size) goes when the window's
// client area has grown by `dx`, `dy` pixels since.
[[nodiscard]] constexpr PixelRect Anchored(PixelRect first, const ControlAnchor& anchor, int dx,
                                           int dy) {
  return {first.x + static_cast<int>(anchor.move_x * dx),
          first.y + static_cast<int>(anchor.move_y * dy),
          first.width + static_cast<int>(anchor.grow_x * dx),
          first.height + static_cast<int>(anchor.grow_y * dy)};
}

// How many columns the tiles of `count` sockets take: as many as rows, or one more.
[[nodiscard]] int TileColumns(int count);

// The place of tile `index` of `count` in `area`, in a grid of TileColumns(count) columns whose
// cells share the area equally, `gap` pixels apart.
[[nodiscard]] PixelRect TileCell(PixelRect area, int count, int index, int gap);

}  // namespace velmora
