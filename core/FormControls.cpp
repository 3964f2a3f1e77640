/*
 * Builds the controls of fixed-layout forms and adds the keyboard behaviour of their text boxes
 * and lists. Each New function creates a Qt widget under its parent and passes it through place,
 * which names it and sets its geometry. A caption created without a name gets a numbered name from
 * a counter stored on its form, so names come out the same each time a form is built. The digit
 * boxes and the list cell menus work by installing event filters that are parented to their
 * widget, so each filter is deleted along with it.
 */
#include "core/FormControls.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVariant>

#include "core/FormSupport.h"
#include "core/VBRuntime.h"
#include "platform/QtText.h"

namespace mv {
namespace {
// Works for any widget type and returns the same pointer, so the New functions can wrap
// construction and naming in one expression.
template <class Control>
Control* place(Control* control, const std::string& name, const QRect& at) {
  // A caption without a name of its own still gets one, so that resizing,
  // which moves named controls only, keeps it beside the controls it labels.
  // The names are counted per form, so a form built again gets the same ones.
  if (name.empty()) {
    // Climbs to the nearest window or Page, whichever comes first, because the counter is kept per
    // form and not per frame or tab.
    QWidget* form = control->parentWidget();
    while (form && !form->isWindow() && !qobject_cast<Page*>(form)) form = form->parentWidget();
    // The counter is a dynamic property that starts out invalid, which reads as 0. The third
    // unnamed caption on a form therefore becomes lblCaption3. With no such ancestor, every
    // unnamed caption gets lblCaption1.
    int n = form ? form->property("captionCount").toInt() + 1 : 1;
    if (form) form->setProperty("captionCount", n);
    control->setObjectName(QString("lblCaption%1").arg(n));
  } else {
    control->setObjectName(platform::toQString(name));
  }
  control->setGeometry(at);
  return control;
}
}  // namespace

void SetUpDialog(QDialog* dialog, const std::string& name, const std::string& title, const QSize& size) {
  dialog->setObjectName(platform::toQString(name));
  dialog->setWindowTitle(platform::toQString(title));
  dialog->setWindowIcon(WindowIcon());
  dialog->setFixedSize(size);
}

// Word wrap is turned on so that a caption longer than its rectangle continues onto further lines
// instead of being clipped at the right edge.
QLabel* NewLabel(QWidget* parent, const std::string& name, const std::string& caption, const QRect& at) {
  auto* label = place(new QLabel(platform::toQString(caption), parent), name, at);
  label->setWordWrap(true);
  return label;
}

// Only the description moves, and only vertically: it keeps its x and takes the caption's y. Top
// alignment of both then lines up their first lines.
void LevelWithCaption(QLabel* caption, QLabel* description) {
  for (QLabel* label : {caption, description}) label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  description->move(description->x(), caption->y());
}

void ShowTabbedDetails(QTextEdit* box, const std::string& crlfText) {
  // Qt would keep the CR of each CR LF pair as part of the block text, which would also count in
  // the width measured below.
  box->setPlainText(platform::toQString(crlfText).replace("\r\n", "\n"));
  QTextDocument* doc = box->document();
  const QFontMetricsF metrics(doc->defaultFont());
  qreal column = 0;
  // The first pass measures only the text before each line's first tab. With captions 60 px and 45
  // px wide and four spaces of 20 px, the column comes out at 80.
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    const int tab = b.text().indexOf('\t');
    if (tab >= 0) column = std::max(column, metrics.horizontalAdvance(b.text().left(tab)));
  }
  column += metrics.horizontalAdvance(QStringLiteral("    "));
  // Each line gets as many stops as it has tabs, the last at the column, so
  // one tab or two both end there.
  QTextCursor cursor(doc);
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    const QString text = b.text();
    int tabs = 0;
    // Counts the run of tabs that starts at the first tab. "Name\t\tValue" gives 2, while a tab
    // that appears later in the value is not counted.
    for (int i = text.indexOf('\t'); i >= 0 && i < text.size() && text.at(i) == '\t'; ++i) ++tabs;
    if (tabs == 0) continue;
    QList<QTextOption::Tab> stops;
    // For two tabs the stops land at column-1 and column. The first tab ends one pixel short, and
    // the second still reaches the column.
    for (int i = tabs - 1; i >= 0; --i) stops << QTextOption::Tab(column - i, QTextOption::LeftTab);
    QTextBlockFormat format = b.blockFormat();
    format.setTabPositions(stops);
    // Moving the cursor to the block's start is enough, because setBlockFormat changes the whole
    // block that contains the cursor.
    cursor.setPosition(b.position());
    cursor.setBlockFormat(format);
  }
}

QPushButton* NewButton(QWidget* parent, const std::string& name, const std::string& caption, const QRect& at) {
  return place(new QPushButton(platform::toQString(caption), parent), name, at);
}

QCheckBox* NewCheckBox(QWidget* parent, const std::string& name, const std::string& caption, const QRect& at) {
  return place(new QCheckBox(platform::toQString(caption), parent), name, at);
}

QRadioButton* NewOption(QWidget* parent, const std::string& name, const std::string& caption, const QRect& at) {
  return place(new QRadioButton(platform::toQString(caption), parent), name, at);
}

QTabWidget* NewTabControl(QWidget* parent, const std::string& name, const QRect& at) {
  return place(new QTabWidget(parent), name, at);
}

// The page is created without a parent; addTab reparents it under the tab widget. Pages get no
// geometry because the tab widget lays them out itself.
QWidget* NewTab(QTabWidget* tabs, const std::string& name, const std::string& caption) {
  auto* tab = new QWidget();
  tab->setObjectName(platform::toQString(name));
  tabs->addTab(tab, platform::toQString(caption));
  return tab;
}

QGroupBox* NewFrame(QWidget* parent, const std::string& name, const std::string& caption, const QRect& at) {
  return place(new QGroupBox(platform::toQString(caption), parent), name, at);
}

QLineEdit* NewTextBox(QWidget* parent, const std::string& name, const QRect& at) {
  return place(new QLineEdit(parent), name, at);
}

QLineEdit* NewPasswordBox(QWidget* parent, const std::string& name, const QRect& at) {
  QLineEdit* box = NewTextBox(parent, name, at);
  box->setEchoMode(QLineEdit::Password);
  return box;
}

// The Tag set here is what LoadToolTipText looks up as the INI key, so a control's tool tip entry
// carries its object name.
void TagByName(std::initializer_list<QWidget*> controls) {
  for (QWidget* control : controls) SetTag(control, platform::fromQString(control->objectName()));
}

std::string TextOf(const QLineEdit* box) { return platform::fromQString(box->text()); }

void FocusAndSelect(QLineEdit* box) {
  box->setFocus();
  box->selectAll();
}

namespace {

// The key filter of a box that takes digits only.
class DigitKeys : public QObject {
 public:
  // Parenting the filter to the box ties the filter's lifetime to the box.
  DigitKeys(QLineEdit* box, bool beep) : QObject(box), beep_(beep) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int typed = TypedCharacter(static_cast<QKeyEvent*>(event));
    // Typed character 0 covers every key that types nothing, so Tab, Enter and Escape reach the
    // box and the dialog. Backspace (8) and the digits pass through as well; any other character
    // is consumed.
    if (typed == 0 || typed == 8 || (typed >= '0' && typed <= '9')) return false;
    if (beep_) QApplication::beep();
    return true;
  }

 private:
  bool beep_;
};

// The keys that move along a list's row and open the menu of its current
// cell.
class CellMenuKeys : public QObject {
 public:
  CellMenuKeys(QTreeWidget* list, std::function<void(const QPoint&)> open)
      : QObject(list), list_(list), open_(std::move(open)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ContextMenu) {
      // A click's menu is the form's own; the keyboard's is the current cell's.
      if (static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard) return false;
      openCurrent();
      return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is stripped so that keypad arrows and the keypad Menu key match the same
    // tests as the main keys.
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
      openCurrent();
      return true;
    }
    if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && modifiers == Qt::NoModifier) {
      moveAlongRow(key->key() == Qt::Key_Right ? 1 : -1);
      return true;
    }
    return false;
  }

 private:
  void openCurrent() {
    const QModelIndex current = list_->currentIndex();
    QTreeWidgetItem* row = list_->currentItem();
    // The menu opens only on a selected current row. It is scrolled into view first so that the
    // centre point passed on lies within the viewport.
    if (!current.isValid() || !row || !row->isSelected()) return;
    list_->scrollTo(current);
    open_(list_->visualRect(current).center());
  }

  // The next shown column in the order the header shows them, if any.
  void moveAlongRow(int step) {
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid()) return;
    const QHeaderView* header = list_->header();
    // Steps in visual order, so a header with reordered columns moves the way the user sees them.
    // Hidden sections are skipped; at the first or last shown column the call does nothing.
    int at = header->visualIndex(current.column()) + step;
    while (at >= 0 && at < header->count() && header->isSectionHidden(header->logicalIndex(at))) at += step;
    if (at < 0 || at >= header->count()) return;
    const QModelIndex next = current.siblingAtColumn(header->logicalIndex(at));
    // NoUpdate moves the current cell without touching the selection, so the whole row stays
    // selected.
    list_->selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    list_->scrollTo(next);
  }

  QTreeWidget* list_;
  std::function<void(const QPoint&)> open_;
};

}  // namespace

int TypedCharacter(const QKeyEvent* key) {
  // Ctrl and Alt combinations count as shortcuts even when Qt reports text for them.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return 0;
  if (key->key() == Qt::Key_Backspace) return 8;
  const QString text = key->text();
  if (text.isEmpty()) return 0;
  const int c = text.at(0).unicode();
  // Control characters and DEL return 0. Tab ("\t", 9) and Enter ("\r", 13) therefore count as
  // typing nothing, while a space (32) is returned as typed.
  return c < 0x20 || c == 0x7f ? 0 : c;
}

void TakeDigitsOnly(QLineEdit* box, bool beep) {
  // The keys are filtered; the validator refuses what comes without them (a
  // paste, a drop).
  box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), box));
  box->installEventFilter(new DigitKeys(box, beep));
}

void ShowKeptNumber(QLineEdit* box, const std::string& kept) {
  const std::string text = TextOf(box);
  // When the text already matches the kept value, the box is left alone, which leaves the cursor
  // and any selection as the user had them.
  if (kept == text) return;
  box->setText(platform::toQString(kept));
  // Only a raised value gets selected; a value cut down to the highest allowed is shown with the
  // cursor after it.
  if (Val(kept) > Val(text)) box->selectAll();
}

void OpenCellMenusFromKeys(QTreeWidget* list, std::function<void(const QPoint&)> open) {
  // The focus frame marks the current cell, not the whole row.
  list->setAllColumnsShowFocus(false);
  list->installEventFilter(new CellMenuKeys(list, std::move(open)));
}

}  // namespace mv
