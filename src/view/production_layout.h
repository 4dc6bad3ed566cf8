#pragma once

#include "view/window_layout.h"

namespace velmora {

// The native production window as its template gives it (see window_layout.h for the units and
// the rows), and how its controls follow the window when it is resized. Its job panel is the
// left column; the tiles of the sockets fill the frame at the top right, which grows with the
// window, as does the history at the bottom.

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
// The tiles, made when a job begins: this id and those after it, one a socket.
inline constexpr int kProductionFirstTileId = 1200;

inline constexpr DialogTemplate kProductionWindow{"Velmora Production", "Arial", 9, 520, 340};

inline constexpr ControlRow kProductionWindowControls[] = {
    {kNoControlId, ControlKind::kGroupBox, "Job", {7, 7, 200, 190}},
    {kNoControlId, ControlKind::kLabel, "Code file:", {14, 21, 40, 8}},
    {kProductionCodeFileId, ControlKind::kEditField, "", {56, 19, 96, 12}, kScrollsSideways},
    {kProductionLoadFileId, ControlKind::kPushButton, "Load File...", {155, 18, 46, 14}},
    {kProductionImageInfoId,
     ControlKind::kEditField,
     "",
     {14, 35, 187, 38},
     kReadOnly | kMultiLine},
    {kNoControlId, ControlKind::kLabel, "Format:", {14, 80, 40, 8}},
    {kProductionFormatId, ControlKind::kChoiceList, "", {56, 78, 50, 60}, kTabStop},
    {kNoControlId, ControlKind::kLabel, "Part:", {14, 96, 40, 8}},
    {kProductionPartId,
     ControlKind::kChoiceList,
     "",
     {56, 94, 80, 120},
     kVerticalScroll | kTabStop},
    {kNoControlId, ControlKind::kLabel, "Sockets:", {14, 112, 40, 8}},
    {kProductionSocketsId, ControlKind::kCheckList, "", {56, 110, 145, 58}, kBorder | kTabStop},
    {kNoControlId, ControlKind::kLabel, "JSON log:", {14, 176, 40, 8}},
    {kProductionLogId, ControlKind::kEditField, "", {56, 174, 145, 12}, kScrollsSideways},
    {kProductionTileAreaId, ControlKind::kGroupBox, "Sockets", {212, 7, 301, 150}},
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
    {kProductionTotalsId, ControlKind::kLabel, "", {7, 202, 506, 8}, kNoMnemonic},
    {kProductionStatusId, ControlKind::kLabel, "", {7, 213, 506, 16}, kNoMnemonic},
    {kProductionHistoryId, ControlKind::kReportList, "", {7, 232, 506, 101}, kBorder | kTabStop},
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
