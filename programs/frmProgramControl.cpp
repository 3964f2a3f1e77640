/*
 * A three-tab page for program control. "Main" holds the control-level slider, the
 * component-control box and the automatic-lock options. "Programs" lists programs with four rights
 * columns and a lock column, and "Component" lists components with one access column. The
 * constructor builds the controls and copies the list pointers into controls_, which it registers
 * so the module code that appends rows can reach them; it then hooks row activity, connects the
 * main window's menu actions and loads. Each setting is written to its file before the control is
 * left showing it; a refused login or a failed write sets the control back to the stored value.
 * Guard flags and signal blockers keep these programmatic changes from running the handlers again.
 */
#include "programs/frmProgramControl.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <vector>

#include "alerts/mdlAlertsAndLogs.h"
#include "core/ErrorBoundary.h"
#include "core/FormControls.h"
#include "core/FormHooks.h"
#include "core/FormSupport.h"
#include "core/MDIMain.h"
#include "core/StringTable.h"
#include "core/VBRuntime.h"
#include "core/mdINIBas.h"
#include "core/mdlFileProperty.h"
#include "core/mdlLogin.h"
#include "core/mdlMain.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/QtText.h"
#include "programs/frmAdvanceProgram.h"
#include "programs/frmProgramControlProgramOption.h"
#include "programs/frmProgramCustom.h"
#include "programs/mdlComponentControl.h"
#include "programs/mdlProgramControl.h"
#include "rules/NetworkCommands.h"
#include "rules/mdlDefineRules.h"

namespace mv {

using platform::fromQString;
using platform::toQString;

namespace {

// The section of strProgramMainFile that holds ControlLevel, ControlEnable and AutomaticLock.
const std::string MainSection = "Main";

// The list columns of a program row: 1 the name, 2-5 the rights, 6 the lock.
constexpr int LockColumn = 6;

// The three captions the Main tab shows for one level: the bold selection, its description and the
// component-control note.
struct LevelTexts {
  const char* selected;
  const char* description;
  const char* note;
};
// By program-control level 0 (Off) to 3 (High).
const LevelTexts kLevelTexts[] = {
    {"Off :", "Program control is off.", "Component control is off."},
    {"Low :", "Program control is in learning mode.", "Component control is in learning mode."},
    {"Medium :", "Program must ask for Internet access and server rights.", "Component control is in learning mode."},
    {"High :", "Program must ask for Internet access and server rights.", "Component control is on."},
};

// The header count sets the column count, and widths are applied by index. Extended selection lets
// several rows be chosen for Remove. Clickable sections drive sorting. Fixed sections keep each
// column's visual place equal to its index, which ArrangeRightsLabels and the cell menus rely on.
QTreeWidget* newList(QWidget* parent, const char* name, const QStringList& headers, const std::vector<int>& widths,
                     const QRect& at) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setGeometry(at);
  list->setColumnCount(static_cast<int>(headers.size()));
  list->setHeaderLabels(headers);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->header()->setSectionsClickable(true);
  list->header()->setSectionsMovable(false);
  for (std::size_t i = 0; i < widths.size(); ++i) list->setColumnWidth(static_cast<int>(i), widths[i]);
  return list;
}

// Read-only and unwrapped, so each details line stays on one row.
QTextEdit* newDetailsBox(QWidget* frame, const char* name, const QRect& at) {
  auto* box = new QTextEdit(frame);
  box->setObjectName(name);
  box->setGeometry(at);
  box->setReadOnly(true);
  box->setLineWrapMode(QTextEdit::NoWrap);
  return box;
}

// The selected row of a list: the current row when it is selected, else the
// first selected row; null when none is selected.
QTreeWidgetItem* selectedRow(const QTreeWidget* list) {
  // The current item can be unselected after a Ctrl-click, so it is only used when it is still
  // selected.
  QTreeWidgetItem* current = list->currentItem();
  if (current && current->isSelected()) return current;
  const QList<QTreeWidgetItem*> rows = list->selectedItems();
  return rows.isEmpty() ? nullptr : rows.front();
}

// The right text of a menu value (1 Allow, 2 Block, 3 Ask), "" for another.
std::string menuRightText(std::uint8_t value) { return LevelToAccessText(MenuValueToLevel(value)); }

}  // namespace

// The controls must exist before their pointers are copied and controls_ is registered, and
// Form_Load comes last because the list loaders append rows through the registered controls_.
frmProgramControl::frmProgramControl(QWidget* parent) : Page(parent) {
  setObjectName("frmProgramControl");
  FormInstance<frmProgramControl>() = this;
  buildControls();
  controls_.lvwPrograms = lvwPrograms;
  controls_.lvwComponents = lvwComponents;
  controls_.pic16 = pic16;
  controls_.defaultIcon = defaultIcon;
  controls_.cmdProgramControlProgramOption = cmdProgramControlProgramOption;
  controls_.cmdRemove = cmdRemove;
  controls_.cmdComponentRemove = cmdComponentRemove;
  controls_.rtComponentDetails = rtComponentDetails;
  RegisterProgramControlPage(&controls_);
  // The lambda captures this, so the destructor clears the hook before the page goes away.
  hooks::ProgramRowActive = [this](const std::string& key, bool active) { ShowProgramActive(key, active); };
  connectMenus();
  Form_Load();
}

frmProgramControl::~frmProgramControl() {
  hooks::ProgramRowActive = nullptr;
  // Unregisters only when the registered controls are still this page's, so a page that has since
  // been registered stays registered.
  if (ProgramControlPage() == &controls_) RegisterProgramControlPage(nullptr);
}

// Null when no program-control page is loaded.
frmProgramControl* ProgramControlPageIfLoaded() { return LoadedForm<frmProgramControl>(); }

// ---------------------------------------------------------------------------
// Controls.

void frmProgramControl::buildControls() {
  resize(600, 440);
  TabProgramControl = NewTabControl(this, "TabProgramControl", {6, 6, 588, 428});
  QWidget* tabMain = NewTab(TabProgramControl, "tabMain", "Main");
  QWidget* tabPrograms = NewTab(TabProgramControl, "tabPrograms", "Programs");
  QWidget* tabComponents = NewTab(TabProgramControl, "tabComponents", "Component");

  // --- "Main": the program-control level and the automatic lock.
  fraProgramControlSecurity =
      NewFrame(tabMain, "fraProgramControlSecurity", "Program Control Security", {8, 8, 564, 170});
  sldProgramControlSecurity = new QSlider(Qt::Vertical, fraProgramControlSecurity);
  sldProgramControlSecurity->setObjectName("sldProgramControlSecurity");
  sldProgramControlSecurity->setGeometry(18, 26, 28, 132);
  // Four positions, one per entry of kLevelTexts. A page step of 1 makes each click beside the
  // handle move a single level.
  sldProgramControlSecurity->setRange(0, 3);
  sldProgramControlSecurity->setPageStep(1);
  sldProgramControlSecurity->setTickPosition(QSlider::TicksLeft);
  sldProgramControlSecurity->setTickInterval(1);
  lbProgramHigh = NewLabel(fraProgramControlSecurity, "lbProgramHigh", "High", {50, 26, 44, 18});
  lbProgramMed = NewLabel(fraProgramControlSecurity, "lbProgramMed", "Mid", {50, 64, 44, 18});
  lbProgramLow = NewLabel(fraProgramControlSecurity, "lbProgramLow", "Low", {50, 102, 44, 18});
  lbProgramOff = NewLabel(fraProgramControlSecurity, "lbProgramOff", "Off", {50, 140, 44, 18});
  lblProgramControlSelected = NewLabel(fraProgramControlSecurity, "lblProgramControlSelected", "", {110, 28, 76, 20});
  QFont bold = lblProgramControlSelected->font();
  bold.setBold(true);
  lblProgramControlSelected->setFont(bold);
  lblProgramControlDescription =
      NewLabel(fraProgramControlSecurity, "lblProgramControlDescription", "", {188, 28, 364, 36});
  lblProgramControlNote = NewLabel(fraProgramControlSecurity, "lblProgramControlNote", "", {110, 70, 442, 20});
  chkComponentControl =
      NewCheckBox(fraProgramControlSecurity, "chkComponentControl", "Enabled Component Control", {110, 100, 260, 22});
  LevelWithCaption(lblProgramControlSelected, lblProgramControlDescription);
  cmdProgramControlAdvance =
      NewButton(fraProgramControlSecurity, "cmdProgramControlAdvance", "&Advance", {456, 130, 96, 28});

  Frame2 = NewFrame(tabMain, "Frame2", "Automatic Lock", {8, 186, 564, 104});
  OptProgramControlOn = NewOption(Frame2, "OptProgramControlOn", "On", {18, 28, 70, 22});
  OptProgramControlOff = NewOption(Frame2, "OptProgramControlOff", "Off", {18, 58, 70, 22});
  lblProgramLockSelected = NewLabel(Frame2, "lblProgramLockSelected", "", {110, 30, 60, 20});
  lblProgramLockSelected->setFont(bold);
  lblProgramLockDescription = NewLabel(Frame2, "lblProgramLockDescription", "", {172, 30, 380, 20});
  LevelWithCaption(lblProgramLockSelected, lblProgramLockDescription);
  cmdProgramLockCustom = NewButton(Frame2, "cmdProgramLockCustom", "&Custom", {456, 64, 96, 28});

  lbProgramMainFooter = NewLabel(tabMain, "lbProgramMainFooter", "", {8, 300, 564, 88});

  // --- "Programs": the program list with its rights.
  lblAccess = NewLabel(tabPrograms, "lblAccess", "Access", {0, 2, 60, 19});
  // Both labels sit above the list; only their y matters here, since ArrangeRightsLabels sets
  // their x.
  lblServer = NewLabel(tabPrograms, "lblServer", "Server", {0, 2, 60, 19});
  for (QLabel* label : {lblAccess, lblServer}) {
    label->setAlignment(Qt::AlignCenter);
    label->setFont(bold);
  }
  // Column 0 is the program. Columns 1 and 2 are the Access rights and 3 and 4 the Server rights,
  // each pair Trusted then Internet, and column 5 is the lock.
  lvwPrograms = newList(tabPrograms, "lvwPrograms",
                        {"Programs", "Trusted", "Internet", "Trusted", "Internet", "Lock"},
                        {212, 66, 66, 66, 66, 66}, {8, 22, 564, 124});
  cmdProgramControlProgramAdd = NewButton(tabPrograms, "cmdProgramControlProgramAdd", "&Add", {8, 152, 84, 26});
  cmdProgramControlProgramOption =
      NewButton(tabPrograms, "cmdProgramControlProgramOption", "&Options", {100, 152, 84, 26});
  cmdRemove = NewButton(tabPrograms, "cmdRemove", "&Remove", {192, 152, 84, 26});
  fraProgramDetails = NewFrame(tabPrograms, "fraProgramDetails", "Entry Details", {8, 182, 564, 122});
  rtProgramListDetails = newDetailsBox(fraProgramDetails, "rtProgramListDetails", {8, 20, 548, 94});
  // The footer's four lines stay whole at the window's smallest size.
  lbProgramFooter = NewLabel(tabPrograms, "lbProgramFooter", "", {8, 308, 564, 84});
  lbProgramFooter->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The picture boxes the program icons are drawn in: never shown.
  pic16 = NewLabel(tabPrograms, "pic16", "", {540, 178, 16, 19});
  defaultIcon = NewLabel(tabPrograms, "defaultIcon", "", {556, 178, 16, 19});
  // A 16×16 standard file icon, for programs that have no icon of their own.
  defaultIcon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));
  pic16->hide();
  defaultIcon->hide();

  // --- "Component": the component list.
  lvwComponents = newList(tabComponents, "lvwComponents", {"Components", "Description", "Access"}, {180, 290, 80},
                          {8, 8, 564, 138});
  cmdComponentRemove = NewButton(tabComponents, "cmdComponentRemove", "&Remove", {8, 152, 84, 26});
  fraComponentDetails = NewFrame(tabComponents, "fraComponentDetails", "Entry Details", {8, 182, 564, 122});
  rtComponentDetails = newDetailsBox(fraComponentDetails, "rtComponentDetails", {8, 20, 548, 94});
  lbComponentFooter = NewLabel(tabComponents, "lbComponentFooter", "", {8, 308, 564, 84});
  lbComponentFooter->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // These start disabled; the list loaders enable them once their list has rows.
  for (QPushButton* b : {cmdProgramControlProgramOption, cmdRemove, cmdComponentRemove}) b->setEnabled(false);

  TagByName({sldProgramControlSecurity, chkComponentControl, cmdProgramControlAdvance, OptProgramControlOn,
             OptProgramControlOff, cmdProgramLockCustom, lvwPrograms, cmdProgramControlProgramAdd,
             cmdProgramControlProgramOption, cmdRemove, lvwComponents, cmdComponentRemove});

  connect(sldProgramControlSecurity, &QSlider::valueChanged, this,
          &frmProgramControl::sldProgramControlSecurity_Change);
  connect(chkComponentControl, &QCheckBox::toggled, this, &frmProgramControl::chkComponentControl_Click);
  // toggled fires for the option being cleared as well as the one being set, so only the newly
  // checked option acts. handleLockOptions_ is false while selectLockOption sets the options
  // itself.
  connect(OptProgramControlOn, &QRadioButton::toggled, this, [this](bool on) {
    if (on && handleLockOptions_) OptProgramControlOn_Click();
  });
  connect(OptProgramControlOff, &QRadioButton::toggled, this, [this](bool on) {
    if (on && handleLockOptions_) OptProgramControlOff_Click();
  });
  connect(cmdProgramControlAdvance, &QPushButton::clicked, this, &frmProgramControl::cmdProgramControlAdvance_Click);
  connect(cmdProgramLockCustom, &QPushButton::clicked, this, &frmProgramControl::cmdProgramLockCustom_Click);
  connect(cmdProgramControlProgramAdd, &QPushButton::clicked, this,
          &frmProgramControl::cmdProgramControlProgramAdd_Click);
  connect(cmdProgramControlProgramOption, &QPushButton::clicked, this,
          &frmProgramControl::cmdProgramControlProgramOption_Click);
  connect(cmdRemove, &QPushButton::clicked, this, &frmProgramControl::cmdRemove_Click);
  connect(cmdComponentRemove, &QPushButton::clicked, this, &frmProgramControl::cmdComponentRemove_Click);
  connect(lvwPrograms->header(), &QHeaderView::sectionClicked, this, &frmProgramControl::lvwPrograms_ColumnClick);
  connect(lvwComponents->header(), &QHeaderView::sectionClicked, this,
          &frmProgramControl::lvwComponents_ColumnClick);
  // A double-click on a row acts as the Options button, including its login check.
  connect(lvwPrograms, &QTreeWidget::itemDoubleClicked, this,
          [this] { cmdProgramControlProgramOption_Click(); });
  // The column borders move: the rights labels follow them.
  connect(lvwPrograms->header(), &QHeaderView::sectionResized, this, [this] { ArrangeRightsLabels(); });
  // Mouse events arrive at the viewport and key events at the list itself, so the filter is
  // installed on both.
  for (QTreeWidget* list : {lvwPrograms, lvwComponents}) {
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    OpenCellMenusFromKeys(list, [this, list](const QPoint& at) { cellMenuFromKeys(list, at); });
  }
}

// Without a main window no menu action is connected; a menu item the main window does not have is
// skipped.
void frmProgramControl::connectMenus() {
  MDIMain* main = MDIMainIfLoaded();
  if (!main) return;
  auto on = [&](const char* name, std::function<void()> command) {
    if (QAction* item = main->MenuItem(name)) connect(item, &QAction::triggered, this, command);
  };
  const std::array<const char*, 4> rights = {"mnuAccessTrusted", "mnuAccessInternet", "mnuServerTrusted",
                                             "mnuServerInternet"};
  for (std::size_t i = 0; i < rights.size(); ++i) {
    // The four rights menus map to columns 2 to 5. For example, i = 2 (mnuServerTrusted) gives
    // column 4, which ChangeProgramZone writes to text(3), the Server Trusted cell.
    const auto column = static_cast<std::uint8_t>(i + 2);
    const std::string menu = rights[i];
    on((menu + "Allow").c_str(), [this, column] { ChangeProgramZone(column, MenuAllow); });
    on((menu + "Block").c_str(), [this, column] { ChangeProgramZone(column, MenuBlock); });
    on((menu + "Ask").c_str(), [this, column] { ChangeProgramZone(column, MenuAsk); });
  }
  // Lock values 1 and 2 are the ones ChangeProgramZone turns into strNormal and strPassLock.
  on("mnuProgramLockNormal", [this] { ChangeProgramZone(LockColumn, 1); });
  on("mnuProgramLockPassLock", [this] { ChangeProgramZone(LockColumn, 2); });
  on("mnuProgramOption", [this] { cmdProgramControlProgramOption_Click(); });
  on("mnuProgramProperties", [this] { mnuProgramProperties_Click(); });
  on("mnuProgramRemove", [this] { cmdRemove_Click(); });
  on("mnuProgramAdd", [this] { cmdProgramControlProgramAdd_Click(); });
  // Column 3 is the components' Access column, text(2).
  on("mnuComponentAccessAllow", [this] { ChangeComponentZone(3, MenuAllow); });
  on("mnuComponentAccessAsk", [this] { ChangeComponentZone(3, MenuAsk); });
  on("mnuComponentOpen", [this] { mnuComponentOpen_Click(); });
  on("mnuComponentRemove", [this] { mnuComponentRemove_Click(); });
  on("mnuComponentProperties", [this] { mnuComponentProperties_Click(); });
}

// ---------------------------------------------------------------------------
// Loading.

void frmProgramControl::Form_Load() {
  // While loading, blnLoaded is false, so gate() passes and the slider handler asks for no login.
  // The flags after the boundary are set even when loading threw.
  ErrorBoundary("Form_Load of frmProgramControl", [&] {
    blnFormLoading = true;
    blnLoaded = false;
    blnSliderReady = false;
    lbProgramMainFooter->setText(
        toQString(LoadResString(301) + "\n" + LoadResString(302) + "\n" + LoadResString(303)));
    lbProgramFooter->setText(toQString(LoadResString(401)));
    lbComponentFooter->setText(toQString(LoadResString(501) + "\n" + LoadResString(502)));
    LoadAll();
  });
  blnFormLoading = false;
  LoadToolTipText(this, "Program Control");
  blnLoaded = true;
  blnSliderReady = true;
}

// The main settings come first. The labels are placed before the lists are filled, since they
// depend only on the column widths.
void frmProgramControl::LoadAll() {
  LoadProgramMainSetting();
  ArrangeRightsLabels();
  LoadProgramList();
  LoadComponentList();
}

void frmProgramControl::LoadProgramList() {
  ErrorBoundary("LoadProgramList of Form frmProgramControl", [&] {
    // The icon map is cleared together with the rows, so it holds no icon for a program no longer
    // listed.
    lvwPrograms->clear();
    controls_.ProgramImgList16.clear();
    for (const auto& program : colProgramList) {
      // A program without a path cannot be listed; the ones after it still are.
      if (program->Path.empty()) continue;
      // Rows are keyed by the lower-case path, the same key colProgramList and the icon map use.
      AppendProgramRow(controls_, LCase(program->Path));
    }
  });
  // This only ever enables the buttons; ShowProgramsAgain disables them before reloading, so an
  // empty reload leaves them off.
  if (lvwPrograms->topLevelItemCount() > 0) {
    cmdRemove->setEnabled(true);
    cmdProgramControlProgramOption->setEnabled(true);
  }
  // Shows the details of the row still selected, or clears them when none is.
  lvwPrograms_Click();
}

void frmProgramControl::LoadComponentList() {
  ErrorBoundary("LoadComponentList of Form frmProgramControl", [&] {
    lvwComponents->clear();
    for (const auto& component : colComponentList) {
      // A component without a name is skipped; the rest are still listed.
      if (component->ComponentName.empty()) continue;
      AppendComponentRow(lvwComponents, *component);
    }
  });
  if (lvwComponents->topLevelItemCount() > 0) cmdComponentRemove->setEnabled(true);
  lvwComponents_Click();
}

void frmProgramControl::ArrangeRightsLabels() {
  // Each label is centred on the border between its two columns.
  const int origin = lvwPrograms->x() + lvwPrograms->frameWidth() - lvwPrograms->header()->offset();
  auto border = [&](int columns) {
    int x = origin;
    for (int c = 0; c < columns; ++c) x += lvwPrograms->columnWidth(c);
    return x;
  };
  lblAccess->move(border(2) - lblAccess->width() / 2, lblAccess->y());
  lblServer->move(border(4) - lblServer->width() / 2, lblServer->y());
}

void frmProgramControl::resizeEvent(QResizeEvent* e) {
  Page::resizeEvent(e);
  // A resize can change the header's scroll offset, so the labels are placed again.
  ErrorBoundary("Form_Resize of frmProgramControl", [&] { ArrangeRightsLabels(); });
}

// ---------------------------------------------------------------------------
// "Main": the program-control level and the automatic lock.

bool frmProgramControl::gate() const { return !blnLoaded || CheckLogin(); }

// A failed write is reported here once, and false lets the caller put its control back.
bool frmProgramControl::writeMain(const std::string& key, const std::string& value) {
  if (WriteINI(MainSection, key, value, strProgramMainFile, true)) return true;
  TellNotSaved("The setting", strProgramMainFile);
  return false;
}

void frmProgramControl::LoadProgramMainSetting() {
  ErrorBoundary("LoadProgramMainSetting of Form frmProgramControl", [&] {
    // The controls only show what is stored: setting them runs no handler,
    // so opening the page writes nothing.
    const QSignalBlocker quietSlider(sldProgramControlSecurity);
    const QSignalBlocker quietBox(chkComponentControl);
    // A missing level reads as "2". Only "0" to "3" exactly are taken, and any other value leaves
    // the slider and ControlLevel as they were.
    const std::string level = ReadINI(MainSection, "ControlLevel", "2", strProgramMainFile, true);
    if (level == "0" || level == "1" || level == "2" || level == "3") {
      // For example, "3" gives position 3.
      const auto position = static_cast<std::uint8_t>(level[0] - '0');
      sldProgramControlSecurity->setValue(position);
      ShowControlLevelText(position);
      ControlLevel = position;
      showProgramSummary();
    }
    // Anything but "0" counts as enabled, including the default "1" when the key is missing.
    const std::string enabled = ReadINI(MainSection, "ControlEnable", "1", strProgramMainFile, true);
    chkComponentControl->setChecked(enabled != "0");
    // AutomaticLock is shown as it already is in memory; selectLockOption keeps the options'
    // handlers from running.
    selectLockOption(AutomaticLock);
  });
}

void frmProgramControl::ShowControlLevelText(std::uint8_t level) {
  if (level > 3) return;
  const LevelTexts& t = kLevelTexts[level];
  lblProgramControlSelected->setText(t.selected);
  lblProgramControlDescription->setText(t.description);
  lblProgramControlNote->setText(t.note);
}

void frmProgramControl::sldProgramControlSecurity_Change() {
  ErrorBoundary("sldProgramControlSecurity_Change of frmProgramControl", [&] {
    // setValue raises valueChanged again. With blnSliderReady false that call returns at once, so
    // putting the slider back writes nothing.
    auto setBack = [&] {
      blnSliderReady = false;
      sldProgramControlSecurity->setValue(ControlLevel);
      ShowControlLevelText(ControlLevel);
      sldProgramControlSecurity->setEnabled(true);
      blnSliderReady = true;
    };
    if (blnLoaded) {
      if (!blnSliderReady) return;
      // A change while the password is asked for (the rest of a drag) is
      // ignored.
      if (!sldProgramControlSecurity->isEnabled()) return;
      // The slider is disabled while the login is asked for; the check just above uses this to
      // drop changes that arrive in the meantime.
      sldProgramControlSecurity->setEnabled(false);
      // A refused login puts the slider and text back to ControlLevel and enables the slider
      // again.
      if (!CheckLogin()) return setBack();
    }
    sldProgramControlSecurity->setEnabled(true);
    const auto position = static_cast<std::uint8_t>(sldProgramControlSecurity->value());
    // The slider shows only a level that is stored.
    if (!writeMain("ControlLevel", std::to_string(position))) {
      if (blnLoaded) setBack();
      return;
    }
    ShowControlLevelText(position);
    ControlLevel = position;
    showProgramSummary();
  });
}

void frmProgramControl::chkComponentControl_Click() {
  // Cleared while the box is put back, so the toggled signal that setChecked raises does not write
  // again.
  if (!handleComponentControl_) return;
  ErrorBoundary("chkComponentControl_Click of frmProgramControl", [&] {
    const bool checked = chkComponentControl->isChecked();
    // A refused login or a failed write puts the box back to what is stored.
    if (!gate() || !writeMain("ControlEnable", checked ? "1" : "0")) {
      handleComponentControl_ = false;
      chkComponentControl->setChecked(!checked);
      handleComponentControl_ = true;
    }
  });
}

void frmProgramControl::selectLockOption(bool on) {
  // Cleared while an option is set here, so its toggled signal does not run setAutomaticLock.
  handleLockOptions_ = false;
  (on ? OptProgramControlOn : OptProgramControlOff)->setChecked(true);
  handleLockOptions_ = true;
  ShowLockText(on);
}

void frmProgramControl::ShowLockText(bool on) {
  lblProgramLockSelected->setText(on ? "On :" : "Off :");
  lblProgramLockDescription->setText(on ? "Automatic Internet lock is enabled" : "Automatic Internet lock is disabled");
}

void frmProgramControl::OptProgramControlOn_Click() {
  ErrorBoundary("OptProgramControlOn_Click of frmProgramControl", [&] { setAutomaticLock(true); });
}

void frmProgramControl::OptProgramControlOff_Click() {
  ErrorBoundary("OptProgramControlOff_Click of frmProgramControl", [&] { setAutomaticLock(false); });
}

void frmProgramControl::setAutomaticLock(bool on) {
  // A refused login or a failed write puts the options back to what is stored.
  if (!gate() || !writeMain("AutomaticLock", on ? "1" : "0")) return selectLockOption(AutomaticLock);
  selectLockOption(on);
  // Memory follows only after the write succeeded.
  AutomaticLock = on;
  showProgramSummary();
}

void frmProgramControl::cmdProgramControlAdvance_Click() {
  if (!gate()) return;
  // The dialog is modal and lives on the stack; exec returns when it closes.
  frmAdvanceProgram dialog(window());
  dialog.exec();
}

void frmProgramControl::cmdProgramLockCustom_Click() {
  if (!gate()) return;
  frmProgramCustom dialog(window());
  dialog.exec();
}

// ---------------------------------------------------------------------------
// "Programs".

void frmProgramControl::lvwPrograms_Click() {
  // With no selection the details are cleared, so they never describe a row that is not selected.
  QTreeWidgetItem* row = selectedRow(lvwPrograms);
  if (!row) {
    rtProgramListDetails->clear();
    return;
  }
  ErrorBoundary("lvwPrograms_Click of frmProgramControl", [&] {
    // The stored path as written: file names differ by case here.
    const std::string key = GetPathFromTag(ListItemTag(row));
    const std::string path = colProgramList.Contains(key) ? colProgramList.Item(key)->Path : key;
    ShowTabbedDetails(rtProgramListDetails, EntryDetailsText(path));
  });
}

void frmProgramControl::ShowProgramActive(const std::string& key, bool active) {
  // The index > 0 test and the index - 1 show that FindListItemByTag counts rows from 1 and gives
  // 0 or less when none matches.
  const int index = FindListItemByTag(lvwPrograms, key);
  if (index > 0) ShowProgramRowActivity(lvwPrograms->topLevelItem(index - 1), active);
}

namespace {

// The four rights and the lock a program row shows (sub-items 1 to 5).
RowRights shownRights(const QTreeWidgetItem* row) {
  // The texts of cells 1 to 5, in column order: four rights, then the lock.
  RowRights shown;
  for (int i = 0; i < 5; ++i) shown[static_cast<std::size_t>(i)] = fromQString(row->text(i + 1));
  return shown;
}

}  // namespace

void frmProgramControl::ChangeProgramZone(std::uint8_t column, std::uint8_t value) {
  ErrorBoundary("ChangeProgramZone of Form frmProgramControl", [&] {
    if (!CheckLogin()) return;
    QTreeWidgetItem* row = selectedRow(lvwPrograms);
    if (!row) return;
    // Taken before any cell changes, so the store can tell the clicked right from what the
    // consistency rule changed.
    const RowRights before = shownRights(row);
    // saveProgramList stores only a row whose tag starts with '1', so the row is marked before the
    // cells change.
    SetListItemTag(row, SetTagFlag(ListItemTag(row), true));
    if (column >= 2 && column <= 5) {
      const std::string text = menuRightText(value);
      // An unknown menu value leaves the cell as it is, but the consistency rule below still runs.
      if (!text.empty()) row->setText(column - 1, toQString(text));
      ChangeDefaultProgramZone(column, value);
    } else if (column == LockColumn) {
      if (value == 1) row->setText(5, toQString(strNormal));
      else if (value == 2) row->setText(5, toQString(strPassLock));
    }
    // The clicked position within RowRights: rights columns 2 to 5 give 0 to 3 and the lock gives
    // 4. For example, column 3 gives 1.
    saveProgramList(before, column == LockColumn ? 4 : column - 2);
  });
}

void frmProgramControl::ChangeDefaultProgramZone(std::uint8_t column, std::uint8_t value) {
  ErrorBoundary("ChangeDefaultProgramZone of Form frmProgramControl", [&] {
    QTreeWidgetItem* row = selectedRow(lvwPrograms);
    if (!row || column < 2 || column > 5) return;
    std::array<std::string, 4> rights;
    // Only the four rights cells are read; the lock takes no part in the rule.
    for (int i = 0; i < 4; ++i) rights[static_cast<std::size_t>(i)] = fromQString(row->text(i + 1));
    // The rule is given the clicked cell's text index, 1 to 4, and may change the other rights
    // too, so all four are written back.
    ApplyRightsConsistencyRule(rights, column - 1, MenuValueToLevel(value));
    for (int i = 0; i < 4; ++i) row->setText(i + 1, toQString(rights[static_cast<std::size_t>(i)]));
  });
}

void frmProgramControl::saveProgramList(const std::array<std::string, 5>& before, int clicked) {
  ErrorBoundary("saveProgramList of Form frmProgramControl", [&] {
    QTreeWidgetItem* row = selectedRow(lvwPrograms);
    if (!row) return;
    const std::string tag = ListItemTag(row);
    const std::string path = GetPathFromTag(tag);
    // A row that is not marked is not stored; the path is read before the tag is reset.
    if (tag.empty() || tag[0] != '1') return;
    const std::string section = ProgramRowName(row);
    // The mark is cleared before storing, so a second call for the same row stores nothing.
    SetListItemTag(row, "0" + path);

    const std::optional<RightsClickStore> click = StoreRightsClick(section, path, before, shownRights(row), clicked);
    // No result means nothing was stored and the row is left as it is.
    if (!click) return;
    if (click->gone) {
      ShowProgramsAgain("'" + section + "' is no longer in the program settings, so its rights were not changed.");
      return;
    }
    // The row shows what the file now holds.
    for (int i = 0; i < 5; ++i) row->setText(i + 1, toQString(click->stored[static_cast<std::size_t>(i)]));
    // When the write failed, the row has just been set to what the file holds; the message says
    // the change was not saved.
    if (!click->written) TellNotSaved("The rights of '" + section + "'", strProgramControlFile);
  });
}

void frmProgramControl::ShowProgramsAgain(const std::string& why) {
  // Memory and both lists are read again from the files, as a start reads
  // them.
  LoadProgramControlRules();
  LoadComponentsFromINI();
  // LoadProgramList and LoadComponentList only enable these buttons, so they are disabled first
  // and stay off for a list that reloads empty.
  for (QPushButton* b : {cmdProgramControlProgramOption, cmdRemove, cmdComponentRemove}) b->setEnabled(false);
  LoadProgramList();
  LoadComponentList();
  platform::MsgBox(why + "\r\nThe programs are shown again as they are now.", platform::vbExclamation, AppTitle);
}

void frmProgramControl::cmdRemove_Click() {
  ErrorBoundary("cmdRemove_Click of frmProgramControl", [&] {
    if (!CheckLogin()) return;
    std::vector<std::string> names;
    for (int i = 0; i < lvwPrograms->topLevelItemCount(); ++i)
      if (lvwPrograms->topLevelItem(i)->isSelected()) names.push_back(ProgramRowName(lvwPrograms->topLevelItem(i)));
    if (names.empty()) return;
    if (platform::MsgBox(ProgramRemovalQuestion(names), platform::vbYesNo + platform::vbQuestion, AppTitle) !=
        platform::vbYes)
      return;
    // The programs' sections go in one write: all or, told once, none, and
    // a program whose section stays in the file stays listed and in memory.
    if (!DeleteINISections(names, strProgramControlFile)) {
      TellNotSaved("The removal of " + QuotedNames(names), strProgramControlFile);
      return;
    }
    // Rows are visited from the end, so deleting one does not shift the rows still to be visited.
    for (int i = lvwPrograms->topLevelItemCount() - 1; i >= 0; --i) {
      QTreeWidgetItem* row = lvwPrograms->topLevelItem(i);
      if (!row->isSelected()) continue;
      const std::string key = GetPathFromTag(ListItemTag(row));
      if (colProgramList.Contains(key)) colProgramList.Remove(key);
      controls_.ProgramImgList16.erase(key);
      // Deleting the item also removes it from the list.
      delete row;
    }
  });
  // Runs even when the removal was declined or failed: the buttons follow the row count, and the
  // details follow the selection.
  if (lvwPrograms->topLevelItemCount() == 0) {
    rtProgramListDetails->clear();
    cmdRemove->setEnabled(false);
    cmdProgramControlProgramOption->setEnabled(false);
  } else {
    lvwPrograms->setFocus();
    lvwPrograms_Click();
  }
}

void frmProgramControl::cmdProgramControlProgramOption_Click() {
  if (!CheckLogin()) return;
  QTreeWidgetItem* row = selectedRow(lvwPrograms);
  if (!row) return;
  const std::string key = GetPathFromTag(ListItemTag(row));
  // A row whose key is no longer in memory opens nothing.
  if (!colProgramList.Contains(key)) return;
  ShowProgramOptions(colProgramList.Item(key)->Path);
}

void frmProgramControl::cmdProgramControlProgramAdd_Click() {
  if (!CheckLogin()) return;
  AddProgram("FromSystmFile");
}

void frmProgramControl::AddProgram(const std::string& source) {
  // Any other source does nothing.
  if (source == "FromSystmFile") AddProgramFromFile();
}

void frmProgramControl::AddProgramFromFile() {
  ErrorBoundary("AddProgramFromFile of frmProgramControl", [&] {
    const auto chosen = ShowAddProgramDialog(AddProgramFilter, strOpenFolder_);
    if (!chosen) return;
    const std::optional<std::string> program = ProgramToAdd(chosen->FileName, AppTitle);
    if (!program) return;
    const std::string& path = *program;
    // Fills tblFileInfo, which the name below is read from, so it must come first.
    getFileProperty(path);
    // A program already listed is not added again.
    if (colProgramList.Contains(LCase(path))) return;
    // A file without a description is listed under its file name: a section
    // needs a name.
    const std::string name = Trim(tblFileInfo.FileDescription).empty() ? tblFileInfo.FileName : tblFileInfo.FileDescription;
    AddProgramControlToINI(name, DefaultRight, DefaultRight, DefaultRight, DefaultRight);
    // Whether the program was added is judged by its presence in colProgramList afterwards.
    if (!colProgramList.Contains(LCase(path))) {
      TellNotSaved("The program '" + name + "'", strProgramControlFile);
      return;
    }
    // Adds the new program's row to the list.
    LoadCurrentProgramList(path);
  });
}

void frmProgramControl::mnuProgramProperties_Click() {
  QTreeWidgetItem* row = selectedRow(lvwPrograms);
  if (!row) return;
  const std::string key = GetPathFromTag(ListItemTag(row));
  // The stored path when known, else the row's key.
  ShowFileProperties(colProgramList.Contains(key) ? colProgramList.Item(key)->Path : key);
}

// ---------------------------------------------------------------------------
// "Component".

void frmProgramControl::lvwComponents_Click() {
  ErrorBoundary("lvwComponents_Click of frmProgramControl", [&] {
    QTreeWidgetItem* row = selectedRow(lvwComponents);
    if (!row) {
      rtComponentDetails->clear();
      return;
    }
    // A component's tag is its path; the details are built from it.
    ShowTabbedDetails(rtComponentDetails, EntryDetailsText(ListItemTag(row)));
  });
}

void frmProgramControl::ChangeComponentZone(std::uint8_t column, std::uint8_t value) {
  ErrorBoundary("ChangeComponentZone of frmProgramControl", [&] {
    if (!CheckLogin()) return;
    QTreeWidgetItem* row = selectedRow(lvwComponents);
    // Column 1 is the name, so only later columns are changed; the menu gives Allow or Ask, and
    // any other value leaves the cell unchanged before the store.
    if (!row || column < 2) return;
    if (value == MenuAllow) row->setText(column - 1, toQString(strAllow));
    else if (value == MenuAsk) row->setText(column - 1, toQString(strAsk));
    cmdComponentApply_Click();
  });
}

void frmProgramControl::cmdComponentApply_Click() {
  ErrorBoundary("cmdComponentApply_Click of frmProgramControl", [&] {
    QTreeWidgetItem* row = selectedRow(lvwComponents);
    if (!row) return;
    // Collection keys are lower-case paths, so the tag is lowered to look the component up.
    const std::string path = LCase(ListItemTag(row));
    const clsComponentList& component = *colComponentList.Item(path);
    const std::string text = fromQString(row->text(2));
    // Only the three known right texts are stored; another text leaves the file untouched.
    if (text != strAllow && text != strBlock && text != strAsk) return;
    // The row shows only a right that is stored.
    if (!StoreComponentRight(path, AccessTextToCode(text))) {
      // A failed store puts the cell back to the right held in memory, so it keeps showing what
      // the file holds.
      row->setText(2, toQString(ComponentRightText(component.AccessType)));
      TellNotSaved("The right of '" + fromQString(row->text(0)) + "'", strComponentsFile);
    }
  });
}

void frmProgramControl::cmdComponentRemove_Click() {
  if (!CheckLogin()) return;
  if (!selectedRow(lvwComponents)) return;
  removeComponent();
  // The button is disabled once the list is empty, and the details follow the new selection.
  if (lvwComponents->topLevelItemCount() == 0) cmdComponentRemove->setEnabled(false);
  lvwComponents_Click();
}

void frmProgramControl::mnuComponentOpen_Click() {
  QTreeWidgetItem* row = selectedRow(lvwComponents);
  if (!row) return;
  const std::string folder = platform::folderPart(ListItemTag(row));
  // Only a folder that exists is opened.
  if (!folder.empty() && platform::folderExists(folder))
    OpenWithDesktop(folder, platform::resolvePath(folder));
}

// The same as the Remove button: the button and the details follow.
void frmProgramControl::mnuComponentRemove_Click() { cmdComponentRemove_Click(); }

void frmProgramControl::mnuComponentProperties_Click() {
  if (QTreeWidgetItem* row = selectedRow(lvwComponents)) ShowFileProperties(ListItemTag(row));
}

// ---------------------------------------------------------------------------
// Sorting, pop-up menus and keys of both lists.

void frmProgramControl::sortByColumn(QTreeWidget* list, int column, int& sortKey, bool& descending) {
  // The same column again turns the order round; another sorts ascending.
  descending = column == sortKey ? !descending : false;
  sortKey = column;
  const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
  list->header()->setSortIndicatorShown(true);
  list->header()->setSortIndicator(column, order);
  list->sortItems(column, order);
}

void frmProgramControl::lvwPrograms_ColumnClick(int column) {
  sortByColumn(lvwPrograms, column, programSortKey_, programSortDescending_);
}

void frmProgramControl::lvwComponents_ColumnClick(int column) {
  sortByColumn(lvwComponents, column, componentSortKey_, componentSortDescending_);
}

void frmProgramControl::popup(QMenu* menu, QTreeWidget* list, const QPoint& at) {
  if (!menu) return;
  // Recorded so cellMenuFromKeys can tell whether the left-button path opened a menu.
  lastPopup_ = menu;
  menu->popup(list->viewport()->mapToGlobal(at));
}

void frmProgramControl::lvwPrograms_MouseUp(Qt::MouseButton button, const QPoint& at) {
  ErrorBoundary("lvwPrograms_MouseUp of frmProgramControl", [&] {
    MDIMain* main = MDIMainIfLoaded();
    // No menu opens without a selected row, since every menu command acts on the selected row.
    if (!main || !selectedRow(lvwPrograms)) return;
    if (button == Qt::LeftButton) {
      // A click below the last row opens nothing.
      if (!lvwPrograms->itemAt(at)) return;
      QMenu* menus[] = {main->mnuAccessTrusted, main->mnuAccessInternet, main->mnuServerTrusted,
                        main->mnuServerInternet, main->mnuProgramLock};
      const int subItem = lvwPrograms->columnAt(at.x());
      // Cells 1 to 5 open the matching rights or lock menu: for example, a click in cell 3 opens
      // menus[2], the Server Trusted menu. The name cell, 0, opens none.
      if (subItem >= 1 && subItem <= 5) popup(menus[subItem - 1], lvwPrograms, at);
    } else if (button == Qt::RightButton) {
      popup(main->mnuProgramMenu, lvwPrograms, at);
    }
  });
}

void frmProgramControl::lvwComponents_MouseUp(Qt::MouseButton button, const QPoint& at) {
  ErrorBoundary("lvwComponents_MouseUp of frmProgramControl", [&] {
    MDIMain* main = MDIMainIfLoaded();
    if (!main || !selectedRow(lvwComponents)) return;
    if (button == Qt::LeftButton) {
      // Only the Access cell, 2, opens the component access menu.
      if (lvwComponents->itemAt(at) && lvwComponents->columnAt(at.x()) == 2)
        popup(main->mnuComponentAccess, lvwComponents, at);
    } else if (button == Qt::RightButton) {
      popup(main->mnuComponentMenu, lvwComponents, at);
    }
  });
}

void frmProgramControl::cellMenuFromKeys(QTreeWidget* list, const QPoint& at) {
  auto mouseUp = [&](Qt::MouseButton button) {
    if (list == lvwPrograms) lvwPrograms_MouseUp(button, at);
    else lvwComponents_MouseUp(button, at);
  };
  // A rights cell opens its rights menu, as a click on it does; any other
  // cell the row's menu, as the right button does.
  mouseUp(Qt::LeftButton);
  // A menu still open from before would also pass the visibility test, so the row menu opens only
  // when no recorded menu is showing.
  if (!lastPopup_ || !lastPopup_->isVisible()) mouseUp(Qt::RightButton);
}

bool frmProgramControl::eventFilter(QObject* watched, QEvent* event) {
  // Each list is watched twice: key events come to the list and mouse events to its viewport.
  const bool programs = watched == lvwPrograms || watched == lvwPrograms->viewport();
  const bool components = watched == lvwComponents || watched == lvwComponents->viewport();
  if (!programs && !components) return Page::eventFilter(watched, event);

  if (event->type() == QEvent::MouseButtonRelease &&
      (watched == lvwPrograms->viewport() || watched == lvwComponents->viewport())) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (programs) {
      // The click handler runs first, so the details follow the selection before any menu opens.
      lvwPrograms_Click();
      lvwPrograms_MouseUp(mouse->button(), at);
    } else {
      lvwComponents_Click();
      lvwComponents_MouseUp(mouse->button(), at);
    }
  } else if (event->type() == QEvent::KeyRelease && (watched == lvwPrograms || watched == lvwComponents)) {
    // Handled on release, after the list has already moved its selection in response to the key
    // press.
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_End:
      case Qt::Key_Home:
      case Qt::Key_Up:
      case Qt::Key_Down:
        if (programs) lvwPrograms_Click();
        else lvwComponents_Click();
        break;
      case Qt::Key_Delete:
        if (programs) cmdRemove_Click();
        else cmdComponentRemove_Click();
        break;
      default: break;
    }
  }
  // Every event is passed on, so the lists still handle their own keys and clicks.
  return Page::eventFilter(watched, event);
}

}  // namespace mv
