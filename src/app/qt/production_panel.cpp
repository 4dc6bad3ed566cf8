/*
 * Builds the job form and carries its values to and from ProductionSettings: Apply writes them
 * into the widgets and Fill reads them back. The line about the code file is made by running Fill
 * on a fresh settings object and inspecting the file it names. Apply also probes for ports to fill
 * the socket list, and found_ports_ keeps the probe's entries row for row, so that a checked row
 * leads back to its port. The job name, numbering and database fields exist only with database
 * support; elsewhere their pointers stay null, which Text and SetText allow for.
 */
#include "app/qt/production_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "app/port_probe.h"
#include "app/production/job_begin.h"
#include "app/production/window_texts.h"
#include "app/qt/qt_text.h"
#include "isp/part_catalogue.h"
#include "view/production_layout.h"

namespace velmora::qt {
namespace {

// A field that was not made reads as empty, just like a blank one.
std::string Text(const QLineEdit* field) {
  return field != nullptr ? field->text().trimmed().toStdString() : std::string();
}

void SetText(QLineEdit* field, const std::string& text) {
  if (field != nullptr) field->setText(ToQString(text));
}

}  // namespace

// The socket list starts empty; no port is probed until Apply.
ProductionPanel::ProductionPanel(Environment environment, FileChooser choose_file, QWidget* parent)
    : QGroupBox(QStringLiteral("Job"), parent),
      environment_(std::move(environment)),
      choose_file_(std::move(choose_file)) {
  auto* layout = new QGridLayout(this);
  int row = 0;
  // Takes the next grid row through the shared counter, which the image line below advances for
  // itself.
  const auto add = [&](const QString& label, QWidget* field) {
    layout->addWidget(new QLabel(label, this), row, 0);
    layout->addWidget(field, row++, 1);
  };
  code_file_ = new QLineEdit(this);
  auto* load_file = new QPushButton(QStringLiteral("Load File..."), this);
  connect(load_file, &QPushButton::clicked, this, &ProductionPanel::OnLoadFile);
  // Raised when the user presses Enter or leaves the field, but not by setText; Apply and
  // OnLoadFile therefore call ShowCodeFile themselves.
  connect(code_file_, &QLineEdit::editingFinished, this, &ProductionPanel::ShowCodeFile);
  auto* file_row = new QWidget(this);
  auto* file_layout = new QHBoxLayout(file_row);
  file_layout->setContentsMargins(0, 0, 0, 0);
  file_layout->addWidget(code_file_, 1);
  file_layout->addWidget(load_file);
  add(QStringLiteral("Code file:"), file_row);
  image_info_ = new ElidedLabel(this);
  layout->addWidget(image_info_, row++, 0, 1, 2);
  format_ = new QComboBox(this);
  // These texts are also the setting's values: Fill stores the current one and Apply looks it up
  // again.
  format_->addItems({QStringLiteral("auto"), QStringLiteral("hex"), QStringLiteral("bin")});
  add(QStringLiteral("Format:"), format_);
  part_ = new QComboBox(this);
  // Rows must keep the catalogue's order, since Apply uses DefaultPartIndex as a row number.
  for (const auto& part : PartCatalogue)
    part_->addItem(ToQString(part.name));
  add(QStringLiteral("Part:"), part_);
  sockets_ = new QListWidget(this);
  sockets_->setMaximumHeight(120);
  connect(sockets_, &QListWidget::itemChanged, this, &ProductionPanel::SocketsChanged);
  add(QStringLiteral("Sockets:"), sockets_);
  // The hints are the Windows dialog's, by the field's control id there.
  const auto field = [&](const QString& label, int id) {
    const QString hint = ToQString(ProductionFieldHint(id));
    auto* edit = new QLineEdit(this);
    edit->setPlaceholderText(hint);
    // Remembered so that SetFixed can blank the hint and later restore it.
    hints_.emplace_back(edit, hint);
    add(label, edit);
    return edit;
  };
  if (JobRecords::HasDatabases()) {
    job_ = field(QStringLiteral("Job name:"), kProductionJobId);
    serial_at_ = field(QStringLiteral("Number at:"), kProductionSerialAtId);
    serial_format_ = field(QStringLiteral("Format:"), kProductionSerialFormatId);
    serial_start_ = field(QStringLiteral("First number:"), kProductionSerialStartId);
    serial_step_ = field(QStringLiteral("Step:"), kProductionSerialStepId);
    serial_end_ = field(QStringLiteral("Last number:"), kProductionSerialEndId);
    serial_list_ = field(QStringLiteral("Number list:"), kProductionSerialListId);
    db_ = field(QStringLiteral("Database:"), kProductionDbId);
  }
  log_ = field(QStringLiteral("JSON log:"), kProductionLogId);
  // The counter now stands one past the last field; that empty row takes the spare height and
  // keeps the fields together at the top.
  layout->setRowStretch(row, 1);
}

void ProductionPanel::Apply(const ProductionSettings& settings) {
  code_file_->setText(ToQString(settings.code_file));
  const int format = format_->findText(ToQString(settings.format));
  // findText gives -1 when nothing matches, and it heeds case: "HEX" is not found and falls back
  // to row 0, "auto".
  format_->setCurrentIndex(format >= 0 ? format : 0);
  const int part = part_->findText(ToQString(settings.part));
  part_->setCurrentIndex(part >= 0 ? part : DefaultPartIndex);
  FillSockets(settings.sockets);
  SetText(job_, settings.job);
  SetText(serial_at_, settings.serial_at);
  SetText(serial_format_, settings.serial_format);
  SetText(serial_start_, settings.serial_start);
  SetText(serial_step_, settings.serial_step);
  SetText(serial_end_, settings.serial_end);
  SetText(serial_list_, settings.serial_list);
  SetText(db_, settings.db);
  SetText(log_, settings.log);
  // Comes last because ShowCodeFile reads the whole panel through Fill, which must already hold
  // the new values.
  if (!settings.code_file.empty()) ShowCodeFile();
}

void ProductionPanel::Fill(ProductionSettings& settings) const {
  settings.code_file = Text(code_file_);
  settings.format = format_->currentText().toStdString();
  settings.part = part_->currentText().toStdString();
  // Rebuilt from the checked rows alone: if the settings named two ports and the probe found one
  // of them, only that one comes back.
  settings.sockets.clear();
  for (const ComPortName& port : CheckedPorts())
    settings.sockets.emplace_back(port.Shown());
  settings.job = Text(job_);
  settings.serial_at = Text(serial_at_);
  settings.serial_format = Text(serial_format_);
  settings.serial_start = Text(serial_start_);
  settings.serial_step = Text(serial_step_);
  settings.serial_end = Text(serial_end_);
  settings.serial_list = Text(serial_list_);
  settings.db = Text(db_);
  settings.log = Text(log_);
}

// The ports the probe finds, in order, those of the settings checked.
void ProductionPanel::FillSockets(const std::vector<std::string>& checked) {
  // Each check state set below would otherwise raise SocketsChanged while the list is still half
  // filled.
  const QSignalBlocker quiet(sockets_);  // filled, not changed by the user
  sockets_->clear();
  const ComPortMapper mapper(environment_.settings_folder, environment_.default_devices);
  const ComPortList found = EnumerateComPorts(mapper);
  // Only the first Count() entries are ports found; the rows are then made from this copy, in the
  // same order.
  found_ports_.assign(found.rows.begin(), found.rows.begin() + found.Count());
  for (const ComPortName& name : found_ports_) {
    const std::string port(name.Shown());
    // Given the list as its parent, the item appends itself and is owned by the list.
    auto* item = new QListWidgetItem(ToQString(port), sockets_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const bool on = std::find(checked.begin(), checked.end(), port) != checked.end();
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

// Relies on row N of the list being found_ports_[N]; sorting the list or adding rows outside
// FillSockets would pair a check mark with the wrong port.
std::vector<ComPortName> ProductionPanel::CheckedPorts() const {
  std::vector<ComPortName> ports;
  for (int row = 0; row < sockets_->count(); ++row) {
    if (sockets_->item(row)->checkState() == Qt::Checked)
      ports.push_back(found_ports_[static_cast<std::size_t>(row)]);
  }
  return ports;
}

void ProductionPanel::SetFixed(bool fixed) {
  // Disabling the group box disables the fields inside it as well.
  setEnabled(!fixed);
  for (const auto& [edit, hint] : hints_)
    edit->setPlaceholderText(fixed ? QString() : hint);
}

void ProductionPanel::OnLoadFile() {
  const std::optional<std::string> path = choose_file_(this);
  // A cancelled choice leaves both the path and the line about the file as they were.
  if (!path) return;
  code_file_->setText(QString::fromStdString(*path));
  ShowCodeFile();
}

// Size, sum and SHA-256 of the code file, as the main window shows the first two.
void ProductionPanel::ShowCodeFile() {
  ProductionSettings settings;
  Fill(settings);
  std::string error;
  const std::optional<JobIdentity> image =
      InspectCodeFile(settings, environment_.settings_folder, error);
  // Details and error text share one line, so a file that fails replaces what was shown for the
  // one before.
  image_info_->SetFullText(ToQString(image ? ImageInfoText(*image) : error));
}

}  // namespace velmora::qt
