// The Windows program's dialog templates say what the control tables say: every control in
// table order (which is the tab order) with its id, kind, text and rectangle in dialog units.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "view/window_layout.h"

namespace velmora {
namespace {

struct ScriptControl {
  std::string keyword;  // PUSHBUTTON, CONTROL, ...
  std::string text;
  int id = 0;
  DialogRect rect{};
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

// The controls of template `name`, in order.
std::vector<ScriptControl> TemplateControls(const std::string& name) {
  const std::string text = ReadText(VELMORA_WIN32_DIR "/velmora.rc");
  const std::size_t begin = text.find("\nBEGIN", text.find(name + " DIALOGEX"));
  const std::size_t end = text.find("\nEND", begin);
  std::istringstream lines(text.substr(begin + 6, end - begin - 6));
  const std::map<std::string, int> ids = ResourceIds();
  // KEYWORD ["text" | image id,] id, [class, style,] x, y, width, height
  const std::regex control(
      R"(^\s*(\w+)\s+(?:("[^"]*"|\w+)\s*,\s*)?(-1|\w+)\s*,\s*(?:("?[\w ]+"?)\s*,\s*([^,]+),\s*)?(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+))");
  std::vector<ScriptControl> controls;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, control)) continue;
    ScriptControl c;
    c.keyword = m[1];
    c.text = m[1] == "EDITTEXT" || m[1] == "COMBOBOX" ? "" : std::string(m[2]);
    if (c.keyword == "EDITTEXT" || c.keyword == "COMBOBOX") {
      c.id = ids.at(m[2].matched ? std::string(m[2]) : std::string(m[3]));
    } else {
      c.id = ids.at(m[3]);
    }
    c.rect = {std::stoi(m[6]), std::stoi(m[7]), std::stoi(m[8]), std::stoi(m[9])};
    controls.push_back(c);
  }
  return controls;
}

std::string Unquote(const std::string& text) {
  return text.size() >= 2 && text.front() == '"' ? text.substr(1, text.size() - 2) : text;
}

void ExpectSame(const std::vector<ScriptControl>& script, std::span<const ControlRow> table) {
  ASSERT_EQ(script.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE("control " + std::to_string(i) + ": " + std::string(table[i].text));
    EXPECT_EQ(script[i].id, table[i].id);
    EXPECT_EQ(script[i].rect.x, table[i].rect.x);
    EXPECT_EQ(script[i].rect.y, table[i].rect.y);
    EXPECT_EQ(script[i].rect.width, table[i].rect.width);
    EXPECT_EQ(script[i].rect.height, table[i].rect.height);
    const bool texted = table[i].kind == ControlKind::kPushButton ||
                        table[i].kind == ControlKind::kDefaultPushButton ||
                        table[i].kind == ControlKind::kGroupBox ||
                        table[i].kind == ControlKind::kLabel;
    if (texted) {
      EXPECT_EQ(Unquote(script[i].text), table[i].text);
    }
  }
}

TEST(ResourceScript, MainWindowTemplateFollowsTheControlTable) {
  ExpectSame(TemplateControls("IDD_ISP_DIALOG"), kMainWindowControls);
}

TEST(ResourceScript, AboutBoxTemplateFollowsTheControlTable) {
  ExpectSame(TemplateControls("IDD_ABOUTBOX"), kAboutBoxControls);
}

TEST(ResourceScript, CaptionsFontsAndSizes) {
  const std::string text = ReadText(VELMORA_WIN32_DIR "/velmora.rc");
  for (const DialogTemplate& layout : {kMainWindow, kAboutBox}) {
    const std::string size =
        "DIALOGEX 0, 0, " + std::to_string(layout.width) + ", " + std::to_string(layout.height);
    EXPECT_NE(text.find(size), std::string::npos) << size;
    EXPECT_NE(text.find("CAPTION \"" + std::string(layout.caption) + "\""), std::string::npos);
    EXPECT_NE(text.find("FONT " + std::to_string(layout.font_points) + ", \"" +
                        std::string(layout.font_family) + "\""),
              std::string::npos);
  }
  EXPECT_NE(text.find("IDS_ABOUTBOX \"" + std::string(kAboutMenuText) + "\""), std::string::npos);
}

}  // namespace
}  // namespace velmora
