/*
 * A modal dialog that collects one custom port entry (a description, a from/to port pair and a
 * TCP/UDP choice) and hands it to the open program-options form. The constructor builds the
 * controls and attaches handlers that correct the boxes' text as it changes, so typed and pasted
 * input are both covered. It also wires OK and Cancel. OK gathers the fields into a
 * CustomPortInput and, when CheckCustomPort returns a message, shows it and leaves the dialog
 * open. Otherwise it adds a PortEntry to the options form inside an error boundary and closes with
 * accept only when that succeeded; Cancel closes with reject.
 */
#include "programs/frmCustomPortsAdd.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/ErrorBoundary.h"
#include "core/FormControls.h"
#include "core/FormSupport.h"
#include "core/VBRuntime.h"
#include "core/mdlMain.h"
#include "platform/Dialogs.h"
#include "platform/QtText.h"
#include "programs/frmProgramControlProgramOption.h"
#include "programs/mdlProgramOptions.h"

namespace mv {

namespace {

// Keeps a box's text as `keep` makes it, whether typed or pasted.
template <class Keep>
void keepText(QLineEdit* box, Keep keep) {
  // setText below raises textChanged again, so this handler re-enters with the kept text. The
  // comparison is what ends the loop: the box is only written when keep changes the text.
  QObject::connect(box, &QLineEdit::textChanged, box, [box, keep](const QString& text) {
    QString kept = platform::toQString(keep(platform::fromQString(text)));
    if (kept != text) box->setText(kept);
  });
}

// Keeps a port box's number in range as it is typed or pasted.
void keepPortInRange(QLineEdit* box, bool fromBox) {
  // fromBox tells KeepPortInRange whether the text is the lower bound of the range or the upper
  // one.
  QObject::connect(box, &QLineEdit::textChanged, box,
                   [box, fromBox] { ShowKeptNumber(box, KeepPortInRange(TextOf(box), fromBox)); });
}

}  // namespace

frmCustomPortsAdd::frmCustomPortsAdd(QWidget* parent) : QDialog(parent) {
  SetUpDialog(this, "frmCustomPortsAdd", "Range of Ports", {400, 268});
  // Stores this dialog as the form's instance, before any control exists.
  FormInstance<frmCustomPortsAdd>() = this;

  sknlblHeader = NewLabel(this, "sknlblHeader", "", {12, 10, 376, 48});
  tabAddPort = NewFrame(this, "tabAddPort", "", {12, 62, 376, 126});
  Label1 = NewLabel(tabAddPort, "Label1", "Description :", {10, 14, 84, 22});
  txtDescription = NewTextBox(tabAddPort, "txtDescription", {96, 12, 268, 24});
  Label2 = NewLabel(tabAddPort, "Label2", "Ports :", {10, 48, 84, 22});
  txtPortsFrom = NewTextBox(tabAddPort, "txtPortsFrom", {96, 46, 100, 24});
  SkinLabel3 = NewLabel(tabAddPort, "SkinLabel3", "To", {208, 48, 44, 22});
  txtPortsTo = NewTextBox(tabAddPort, "txtPortsTo", {264, 46, 100, 24});
  chkTCPPorts = NewCheckBox(tabAddPort, "chkTCPPorts", "", {96, 84, 130, 24});
  chkUDPPorts = NewCheckBox(tabAddPort, "chkUDPPorts", "", {234, 84, 130, 24});
  sknlblFooter = NewLabel(this, "sknlblFooter", "", {12, 194, 376, 34});
  cmdPortsAddOk = NewButton(this, "cmdPortsAddOk", "&OK", {216, 232, 80, 28});
  cmdPortsAddCancel = NewButton(this, "cmdPortsAddCancel", "&Cancel", {308, 232, 80, 28});
  // Enter in any box presses OK, which runs the same checks as a click.
  cmdPortsAddOk->setDefault(true);
  // Both protocols start checked, so an entry covers TCP and UDP unless one is cleared.
  chkTCPPorts->setChecked(true);
  chkUDPPorts->setChecked(true);

  // Port boxes take digits only, typed or pasted, and keep their number in
  // range; a description holds no brackets, which mark the entry's port.
  for (QLineEdit* box : {txtPortsFrom, txtPortsTo}) {
    TakeDigitsOnly(box, false);
    // Five digits are enough for the highest port, 65535; a larger five-digit number is left to
    // the range handler attached next.
    box->setMaxLength(5);
  }
  keepPortInRange(txtPortsFrom, true);
  keepPortInRange(txtPortsTo, false);
  keepText(txtDescription, CleanDescription);

  connect(cmdPortsAddOk, &QPushButton::clicked, this, &frmCustomPortsAdd::cmdPortsAddOk_Click);
  connect(cmdPortsAddCancel, &QPushButton::clicked, this, &frmCustomPortsAdd::cmdPortsAddCancel_Click);

  SetCaptions();
  SetTag(chkTCPPorts, "001");
  SetTag(chkUDPPorts, "002");
  SetTag(txtDescription, "003");
  SetTag(txtPortsFrom, "004");
  SetTag(txtPortsTo, "005");
  SetTag(cmdPortsAddOk, "006");
  SetTag(cmdPortsAddCancel, "007");
  LoadToolTipText(this, "Program Control - Options - Add Port Range");
}

frmCustomPortsAdd::~frmCustomPortsAdd() = default;

void frmCustomPortsAdd::SetCaptions() {
  chkTCPPorts->setText("&TCP Port(s)");
  chkUDPPorts->setText("&UDP Port(s)");
  sknlblHeader->setText(platform::toQString(
      "Specify as single port or a range of ports to add to list. You may specify TCP, UDP or both protocol for "
      "entry.\nPorts numbers ranges from 1 to 65,535."));
  sknlblFooter->setText("Enter a port number in first control and/or range of ports in second control.");
}

void frmCustomPortsAdd::cmdPortsAddOk_Click() {
  CustomPortInput input;
  // The description is cleaned again before trimming, so spaces left at either end after brackets
  // are removed also go.
  input.Description = Trim(CleanDescription(TextOf(txtDescription)));
  input.From = TextOf(txtPortsFrom);
  input.To = TextOf(txtPortsTo);
  input.TCP = chkTCPPorts->isChecked();
  input.UDP = chkUDPPorts->isChecked();
  // An empty message means the input passed every check.
  const std::string problem = CheckCustomPort(input);
  if (!problem.empty()) {
    platform::MsgBox(problem, platform::vbCritical, AppTitle);
    return;
  }
  // The dialog accepts only when ErrorBoundary returns true, so a missing options form (the throw
  // below) or a failing add leaves it open with the fields as typed.
  bool added = ErrorBoundary("cmdPortsAddOk_Click of frmCustomPortsAdd", [&] {
    auto* options = LoadedForm<frmProgramControlProgramOption>();
    if (!options) throw RuntimeError(errInvalidCall, "The program's options are not open");
    // NextCustomKey is given the form's existing port keys, and the entry text is built from the
    // same checked input.
    options->AddPortEntry(PortEntry{CustomPortEntryText(input), true, NextCustomKey(options->PortKeys())});
  });
  if (added) accept();
}

void frmCustomPortsAdd::cmdPortsAddCancel_Click() { reject(); }

}  // namespace mv
