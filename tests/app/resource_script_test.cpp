// The Windows program's dialog templates say what the control tables say: every control in
// table order (which is the tab order) with its id, its kind (the statement, and the class of a
// CONTROL), its style bits, its text and its rectangle in dialog units; and each template's
// own size, caption and font.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "view/production_layout.h"
#include "view/window_layout.h"

namespace velmora {
namespace {

// How a kind of control is written in a template: its statement, the class of a CONTROL
// statement, and the styles that make it that kind.
struct KindStatement {
  ControlKind kind;
  std::string_view statement;
  std::string_view control_class;  // empty but for CONTROL
  std::set<std::string> styles;
};

const KindStatement kKindStatements[] = {
    {ControlKind::kPushButton, "PUSHBUTTON", "", {}},
    {ControlKind::kDefaultPushButton, "DEFPUSHBUTTON", "", {}},
    {ControlKind::kGroupBox, "GROUPBOX", "", {}},
    {ControlKind::kLabel, "LTEXT", "", {}},
    {ControlKind::kVersionLabel, "LTEXT", "", {}},
    {ControlKind::kProgressBar, "CONTROL", "PROGRESS_CLASS", {}},
    {ControlKind::kEditField, "EDITTEXT", "", {}},
    {ControlKind::kDropDownList, "COMBOBOX", "", {"CBS_DROPDOWN"}},
    {ControlKind::kCodeView, "CONTROL", "HEX_VIEW_CLASS", {}},
    {ControlKind::kPicture, "CONTROL", "\"Static\"", {"SS_BITMAP"}},
    {ControlKind::kIcon, "ICON", "", {}},
    {ControlKind::kCheckBox, "AUTOCHECKBOX", "", {}},
    {ControlKind::kChoiceList, "COMBOBOX", "", {"CBS_DROPDOWNLIST"}},
    {ControlKind::kCheckList,
     "CONTROL",
     "WC_LISTVIEW",
     {"LVS_REPORT", "LVS_NOCOLUMNHEADER", "LVS_SINGLESEL"}},
    {ControlKind::kReportList,
     "CONTROL",
     "WC_LISTVIEW",
     {"LVS_REPORT", "LVS_SINGLESEL", "LVS_NOSORTHEADER"}},
};

// Each bit of a control row as the style (or extended style) that a template writes for it.
const std::pair<unsigned, std::string_view> kFlagStyles[] = {
    {kDisabled, "WS_DISABLED"},        {kReadOnly, "ES_READONLY"},
    {kTabStop, "WS_TABSTOP"},          {kVerticalScroll, "WS_VSCROLL"},
    {kHorizontalScroll, "WS_HSCROLL"}, {kScrollsSideways, "ES_AUTOHSCROLL"},
    {kSmooth, "PBS_SMOOTH"},           {kBorder, "WS_BORDER"},
    {kSunken, "WS_EX_CLIENTEDGE"},     {kNoMnemonic, "SS_NOPREFIX"},
    {kGroupStart, "WS_GROUP"},         {kMultiLine, "ES_MULTILINE"},
};

struct ScriptControl {
  std::string statement;      // PUSHBUTTON, CONTROL, ...
  std::string control_class;  // of a CONTROL
  std::string text;
  int id = 0;
  DialogRect rect{};
  std::set<std::string> styles;  // styles and extended styles
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(in.good() || in.eof()) << path;
  return text.str();
}

// The #define NAME number lines of the resource ids.
std::map<std::string, int> ResourceIds() {
  std::map<std::string, int> ids{{"IDOK", 1}, {"-1", kNoControlId}};
  const std::string text = ReadText(VELMORA_WIN32_DIR "/resource_ids.h");
  const std::regex define(R"(#define\s+(\w+)\s+(0x[0-9A-Fa-f]+|\d+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), define);
       it != std::sregex_iterator(); ++it)
    ids[(*it)[1]] = std::stoi((*it)[2], nullptr, 0);
  return ids;
}

std::string Trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t\r");
  const std::size_t end = text.find_last_not_of(" \t\r");
  return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

// The fields of a statement's arguments, split at the commas outside quotes.
std::vector<std::string> Fields(const std::string& arguments) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (const char c : arguments) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  for (std::string& field : fields)
    field = Trimmed(field);
  return fields;
}

// The styles of a field such as "PBS_SMOOTH | WS_BORDER".
void AddStyles(const std::string& field, std::set<std::string>& styles) {
  std::istringstream parts(field);
  for (std::string part; std::getline(parts, part, '|');)
    if (!Trimmed(part).empty()) styles.insert(Trimmed(part));
}

// One control statement:
//   CONTROL text, id, class, style, x, y, width, height [, extended style]
//   EDITTEXT | COMBOBOX id, x, y, width, height [, style [, extended style]]
//   any other: text, id, x, y, width, height [, style [, extended style]]
ScriptControl ParseControl(const std::string& statement, const std::vector<std::string>& fields,
                           const std::map<std::string, int>& ids) {
  ScriptControl c;
  c.statement = statement;
  std::size_t at = 0;
  if (statement != "EDITTEXT" && statement != "COMBOBOX") c.text = fields.at(at++);
  c.id = ids.at(fields.at(at++));
  if (statement == "CONTROL") {
    c.control_class = fields.at(at++);
    AddStyles(fields.at(at++), c.styles);
  }
  c.rect = {std::stoi(fields.at(at)), std::stoi(fields.at(at + 1)), std::stoi(fields.at(at + 2)),
            std::stoi(fields.at(at + 3))};
  for (at += 4; at < fields.size(); ++at)
    AddStyles(fields[at], c.styles);
  return c;
}

// The text of template `name` up to its END: its header, BEGIN and its controls.
std::string TemplateText(const std::string& name) {
  const std::string text = ReadText(VELMORA_WIN32_DIR "/velmora.rc");
  const std::size_t begin = text.find("\n" + name + " DIALOGEX");
  EXPECT_NE(begin, std::string::npos) << name;
  if (begin == std::string::npos) return "";
  return text.substr(begin + 1, text.find("\nEND", begin) - begin);
}

// The controls of template `name`, in order.
std::vector<ScriptControl> TemplateControls(const std::string& name) {
  const std::string text = TemplateText(name);
  std::istringstream lines(text.substr(text.find("\nBEGIN") + 6));
  const std::map<std::string, int> ids = ResourceIds();
  const std::regex statement(R"(^\s*([A-Z]+)\s+(.*)$)");
  std::vector<ScriptControl> controls;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, statement)) continue;
    controls.push_back(ParseControl(m[1], Fields(m[2]), ids));
  }
  return controls;
}

std::string Unquote(const std::string& text) {
  return text.size() >= 2 && text.front() == '"' ? text.substr(1, text.size() - 2) : text;
}

// The styles a template must give a control of this row: its kind's and its bits'.
std::set<std::string> ExpectedStyles(const KindStatement& kind, unsigned flags) {
  std::set<std::string> styles = kind.styles;
  for (const auto& [flag, style] : kFlagStyles)
    if ((flags & flag) != 0) styles.insert(std::string(style));
  return styles;
}

const KindStatement& StatementOf(ControlKind kind) {
  return *std::find_if(std::begin(kKindStatements), std::end(kKindStatements),
                       [kind](const KindStatement& k) { return k.kind == kind; });
}

void ExpectSame(const std::vector<ScriptControl>& script, std::span<const ControlRow> table) {
  ASSERT_EQ(script.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE("control " + std::to_string(i) + ": " + std::string(table[i].text));
    const KindStatement& kind = StatementOf(table[i].kind);
    EXPECT_EQ(script[i].statement, kind.statement);
    EXPECT_EQ(script[i].control_class, kind.control_class);
    EXPECT_EQ(script[i].styles, ExpectedStyles(kind, table[i].flags));
    EXPECT_EQ(script[i].id, table[i].id);
    EXPECT_EQ(script[i].rect.x, table[i].rect.x);
    EXPECT_EQ(script[i].rect.y, table[i].rect.y);
    EXPECT_EQ(script[i].rect.width, table[i].rect.width);
    EXPECT_EQ(script[i].rect.height, table[i].rect.height);
    const bool texted = table[i].kind == ControlKind::kPushButton ||
                        table[i].kind == ControlKind::kDefaultPushButton ||
                        table[i].kind == ControlKind::kGroupBox ||
                        table[i].kind == ControlKind::kLabel ||
                        table[i].kind == ControlKind::kCheckBox;
    if (texted) {
      EXPECT_EQ(Unquote(script[i].text), table[i].text);
    }
  }
}

TEST(ResourceScript, EveryKindHasOneStatement) {
  for (const KindStatement& k : kKindStatements)
    EXPECT_EQ(std::count_if(std::begin(kKindStatements), std::end(kKindStatements),
                            [&k](const KindStatement& other) { return other.kind == k.kind; }),
              1);
}

TEST(ResourceScript, MainWindowTemplateFollowsTheControlTable) {
  ExpectSame(TemplateControls("IDD_ISP_DIALOG"), kMainWindowControls);
}

TEST(ResourceScript, ProductionTemplateFollowsTheControlTable) {
  ExpectSame(TemplateControls("IDD_PRODUCTION"), kProductionWindowControls);
}

TEST(ResourceScript, AboutBoxTemplateFollowsTheControlTable) {
  ExpectSame(TemplateControls("IDD_ABOUTBOX"), kAboutBoxControls);
}

// Each template's header (up to its BEGIN) holds its own size, caption and font.
TEST(ResourceScript, EachTemplateHasItsOwnSizeCaptionAndFont) {
  const std::pair<std::string, DialogTemplate> templates[] = {
      {"IDD_ISP_DIALOG", kMainWindow},
      {"IDD_ABOUTBOX", kAboutBox},
      {"IDD_PRODUCTION", kProductionWindow}};
  for (const auto& [name, layout] : templates) {
    SCOPED_TRACE(name);
    const std::string text = TemplateText(name);
    const std::string header = text.substr(0, text.find("\nBEGIN"));
    const std::string size = name + " DIALOGEX 0, 0, " + std::to_string(layout.width) + ", " +
                             std::to_string(layout.height);
    EXPECT_EQ(header.rfind(size, 0), 0u) << size;
    EXPECT_NE(header.find("\nCAPTION \"" + std::string(layout.caption) + "\"\n"),
              std::string::npos);
    EXPECT_NE(header.find("\nFONT " + std::to_string(layout.font_points) + ", \"" +
                          std::string(layout.font_family) + "\""),
              std::string::npos);
  }
}

TEST(ResourceScript, WindowMenuItemTexts) {
  const std::string text = ReadText(VELMORA_WIN32_DIR "/velmora.rc");
  EXPECT_NE(text.find("IDS_ABOUTBOX \"" + std::string(kAboutMenuText) + "\""), std::string::npos);
  EXPECT_NE(text.find("IDS_PRODUCTION \"" + std::string(kProductionMenuText) + "\""),
            std::string::npos);
}

}  // namespace
}  // namespace velmora
