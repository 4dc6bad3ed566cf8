#pragma once

#include <string_view>

namespace velmora {

// The windows as their templates give them: every control with its id, kind, text and
// rectangle in dialog units of the window's font (a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of its height). The rows are in the order
// of the controls, which is also their tab order. Every window front end builds from these.

enum class ControlKind {
  kPushButton,
  kDefaultPushButton,
  kGroupBox,
  kLabel,
  kProgressBar,
  kEditField,
  kDropDownList,  // a drop-down list with an editable field
  kCodeView,      // the hex view of the code image
  kPicture,       // the banner
  kIcon,          // the program icon
  kVersionLabel,  // a label: its text and the program's version
  kCheckBox,      // a box that the user checks and clears
  kChoiceList,    // a drop-down list without an editable field
  kCheckList,     // a list of rows, each with a check box, no header
  kReportList,    // a table of rows under a header of columns
};

struct DialogRect {
  int x, y, width, height;
};

// What a control is beyond its kind, as bits; each is one style of the Windows templates.
inline constexpr unsigned kPlain = 0;
inline constexpr unsigned kDisabled = 1u << 0;          // greyed, takes no input
inline constexpr unsigned kReadOnly = 1u << 1;          // an edit field that shows, takes no typing
inline constexpr unsigned kTabStop = 1u << 2;           // Tab stops here (beyond a kind's own)
inline constexpr unsigned kVerticalScroll = 1u << 3;    // a vertical scroll bar
inline constexpr unsigned kHorizontalScroll = 1u << 4;  // a horizontal scroll bar
inline constexpr unsigned kScrollsSideways = 1u << 5;   // an edit field's text runs past its end
inline constexpr unsigned kSmooth = 1u << 6;            // a progress bar in one piece, not blocks
inline constexpr unsigned kBorder = 1u << 7;            // a thin line around it
inline constexpr unsigned kSunken = 1u << 8;            // a sunken edge around it
inline constexpr unsigned kNoMnemonic = 1u << 9;        // a label shows '&' as it stands
inline constexpr unsigned kGroupStart = 1u << 10;       // the first of a group of controls
inline constexpr unsigned kMultiLine = 1u << 11;        // an edit field of several lines

struct ControlRow {
  int id;  // kNoControlId for the controls that no code addresses
  ControlKind kind;
  std::string_view text;
  DialogRect rect;
  unsigned flags = kPlain;
};

struct DialogTemplate {
  std::string_view caption;
  std::string_view font_family;
  int font_points;
  int width, height;  // dialog units
};

inline constexpr int kNoControlId = -1;

// Control ids of the main window.
inline constexpr int kLoadFileId = 1000;
inline constexpr int kUpdateId = 1001;
inline constexpr int kStatusId = 1002;
inline constexpr int kProgressId = 1003;
inline constexpr int kFileNameId = 1004;
inline constexpr int kCodeSizeId = 1005;
inline constexpr int kChecksumId = 1006;
inline constexpr int kPartListId = 1007;
inline constexpr int kPortListId = 1008;
inline constexpr int kPreviousPortId = 1009;
inline constexpr int kCodeViewId = 1010;
inline constexpr int kExitId = 1012;
// The About box's one addressed control: the OK button.
inline constexpr int kAboutOkId = 1;

inline constexpr DialogTemplate kMainWindow{"Velmora, v2.01", "Arial", 9, 299, 294};

inline constexpr ControlRow kMainWindowControls[] = {
    {kLoadFileId, ControlKind::kPushButton, "Load File", {229, 32, 62, 23}},
    {kUpdateId, ControlKind::kPushButton, "Update 8051", {229, 60, 62, 21}, kDisabled},
    {kNoControlId, ControlKind::kGroupBox, "8051 Part No.", {7, 28, 80, 27}},
    {kNoControlId, ControlKind::kGroupBox, "COM Port with 8051 Connected", {89, 28, 131, 27}},
    {kNoControlId, ControlKind::kLabel, "File Name:", {12, 109, 36, 8}},
    {kNoControlId, ControlKind::kLabel, "Code Size:", {12, 123, 37, 8}},
    {kNoControlId, ControlKind::kLabel, "Checksum:", {12, 137, 39, 8}},
    {kNoControlId, ControlKind::kGroupBox, "CONFIG Setting", {7, 57, 213, 46}, kDisabled},
    {kStatusId, ControlKind::kLabel, "Ready...", {9, 270, 282, 8}},
    {kProgressId, ControlKind::kProgressBar, "", {7, 280, 284, 10}, kSmooth | kBorder},
    {kNoControlId, ControlKind::kGroupBox, "Code Buffer", {7, 150, 284, 118}},
    {kFileNameId, ControlKind::kEditField, "", {53, 107, 238, 12}, kReadOnly | kScrollsSideways},
    {kCodeSizeId, ControlKind::kEditField, "", {53, 121, 53, 12}, kReadOnly | kScrollsSideways},
    {kChecksumId, ControlKind::kEditField, "", {53, 135, 53, 12}, kReadOnly | kScrollsSideways},
    {kPartListId, ControlKind::kDropDownList, "", {13, 39, 70, 71}, kVerticalScroll | kTabStop},
    {kPortListId, ControlKind::kDropDownList, "", {95, 39, 47, 70}, kVerticalScroll | kTabStop},
    {kPreviousPortId, ControlKind::kEditField, "", {144, 39, 71, 12}, kDisabled | kScrollsSideways},
    {kCodeViewId,
     ControlKind::kCodeView,
     "",
     {13, 160, 272, 105},
     kTabStop | kVerticalScroll | kHorizontalScroll | kSunken},
    {kNoControlId, ControlKind::kPicture, "", {0, 0, 490, 24}},
    {kExitId, ControlKind::kPushButton, "Exit", {229, 84, 62, 18}},
};

inline constexpr DialogTemplate kAboutBox{"About Velmora", "MS Sans Serif", 8, 213, 55};

// The second line is ours to choose: the program's version.
inline constexpr ControlRow kAboutBoxControls[] = {
    {kNoControlId, ControlKind::kIcon, "", {7, 11, 18, 20}},
    {kNoControlId, ControlKind::kLabel, "Velmora", {34, 11, 98, 8}, kNoMnemonic},
    {kNoControlId, ControlKind::kVersionLabel, "Version ", {34, 25, 63, 8}},
    {kAboutOkId, ControlKind::kDefaultPushButton, "OK", {146, 11, 50, 14}, kGroupStart},
};

// The window menu's About item: its text (the '&' marks the mnemonic) and its command id. The
// system keeps its own bits in the low four bits of a command id, so every id from 16 to 31
// opens the About box.
inline constexpr std::string_view kAboutMenuText = "&About Velmora...";
inline constexpr unsigned kAboutCommandId = 0x0010;

[[nodiscard]] constexpr bool OpensAboutBox(unsigned command_id) {
  return (command_id & 0xFFF0u) == kAboutCommandId;
}

// The window menu's item that opens the production window: an id outside the About box's range.
inline constexpr std::string_view kProductionMenuText = "&Production...";
inline constexpr unsigned kProductionCommandId = 0x0030;

[[nodiscard]] constexpr bool OpensProductionWindow(unsigned command_id) {
  return (command_id & 0xFFF0u) == kProductionCommandId;
}

}  // namespace velmora
