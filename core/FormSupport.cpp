/*
 * Supports the forms: resizing pages, storing a Tag on any widget and loading tool tips keyed by
 * it from the tool tip INI file, finding a loaded form by name, and drawing the program's icons in
 * code. A Page reruns ResizeForm whenever it is resized, unless its AllowResize flag is off. Tags
 * are plain Qt dynamic properties, so every widget can carry one.
 */
#include "core/FormSupport.h"

#include <QApplication>
#include <QPainter>
#include <QVariant>

#include "core/ErrorBoundary.h"
#include "core/VBRuntime.h"
#include "core/mdlResize.h"
#include "core/mdINIBas.h"
#include "core/mdlMain.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/QtText.h"

namespace mv {

void Page::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // MDIMain::showPage turns AllowResize off while it moves and hides a page, so those steps do not
  // trigger ResizeForm.
  if (!AllowResize) return;
  ErrorBoundary("Form_Resize of " + platform::fromQString(objectName()), [&] { ResizeForm(this); });
}

void TellNotSaved(const std::string& what, const std::string& file) {
  // Only a start notes a cause as told, and its refusals come from Main.
  const std::string text = NotSavedText(what, file);
  // The message is shown only when LoggedAsToldBefore reports it as new for this text and for
  // Main's context.
  if (!LoggedAsToldBefore(text, "Main of Module mdlMain")) ShowNotSaved(text);
}

void SetTag(QWidget* control, const std::string& tag) {
  control->setProperty("Tag", platform::toQString(tag));
}

std::string Tag(const QWidget* control) { return platform::fromQString(control->property("Tag").toString()); }

void LoadToolTipText(QWidget* window, const std::string& section) {
  if (!window) return;
  // A widget without a Tag keeps its tool tip. One with a Tag reads the section's entry under that
  // key, with the current tool tip as the default.
  auto apply = [&](QWidget* w) {
    std::string tag = Tag(w);
    if (tag.empty()) return;
    w->setToolTip(platform::toQString(ReadINI(section, tag, platform::fromQString(w->toolTip()), strToolTipFile, false)));
  };
  apply(window);
  // Covers every descendant, including widgets inside frames and tabs, and not only direct
  // children.
  for (QWidget* w : window->findChildren<QWidget*>()) apply(w);
}

bool IsFormLoaded(const std::string& name) {
  const QString n = platform::toQString(name);
  const auto widgets = QApplication::allWidgets();
  // The match ignores case, so "frmfirewall" finds frmFirewall. Any widget with that name counts,
  // not only top-level windows.
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
    if ((*it)->objectName().compare(n, Qt::CaseInsensitive) == 0) return true;
  return false;
}

namespace {
struct IconLook {
  int id;
  QColor colour;
  const char* glyph;
};
// Simple pictures of our own: a rounded square of a colour with a sign.
const IconLook kIcons[] = {
    {101, QColor(40, 110, 190), "Z"},   // zones (Security)
    {102, QColor(60, 150, 80), "P"},    // program control
    {103, QColor(210, 140, 30), "!"},   // alerts and logs
    {104, QColor(40, 160, 160), "\u2713"},  // apply
    {105, QColor(190, 60, 50), "L"},    // lock
    {106, QColor(120, 30, 30), "\u25A0"},   // stop
    {107, QColor(110, 110, 120), "S"},  // settings
    {108, QColor(90, 70, 160), "?"},    // help
    {109, QColor(220, 170, 40), "U"},   // unlock (network locked or stopped)
    {1072, QColor(30, 80, 150), "M"},   // the application
    {1, QColor(40, 150, 60), "M"},      // tray: normal
    {2, QColor(240, 190, 40), "M"},     // tray: network activity
    {7, QColor(150, 40, 40), "M"},      // tray: stopped
    {8, QColor(200, 110, 30), "M"},     // tray: locked
};
}  // namespace

// An id missing from the table yields a fully transparent pixmap rather than a failure.
QPixmap ResourceIcon(int id, int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  for (const auto& look : kIcons) {
    if (look.id != id) continue;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(look.colour);
    p.setPen(look.colour.darker(140));
    // At size 32 the square spans 1 to 31 with corner radius 6.4, and the sign is drawn in bold at
    // 19 px (32*3/5 in integer arithmetic).
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(size * 3 / 5);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromUtf8(look.glyph));
    break;
  }
  return pm;
}

QIcon WindowIcon() {
  QIcon icon;
  // Three sizes let the platform choose the closest one for title bars and task switchers.
  for (int s : {16, 32, 48}) icon.addPixmap(ResourceIcon(1072, s));
  return icon;
}

}  // namespace mv
