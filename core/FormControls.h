#pragma once
// Creating the controls of a form at fixed positions (in pixels), each with
// its name and caption, and the small text-box and list operations the forms
// share: digit boxes, number boxes kept in range, and cell menus of a list
// reached from the keyboard.
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <functional>
#include <initializer_list>
#include <utility>
#include <string>

class QCheckBox;
class QKeyEvent;
class QTreeWidget;
class QDialog;
class QGroupBox;
class QLabel;
class QTextEdit;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace mv {

// The single default instance of a form class; null once the form is gone
// (deleting a form unloads it). A modal dialog on the stack sets it in its
// constructor; every other form is created through LoadForm.
template <class Form>
QPointer<Form>& FormInstance() {
  static QPointer<Form> instance;
  return instance;
}

// The loaded instance, or null.
template <class Form>
Form* LoadedForm() {
  return FormInstance<Form>().data();
}

// The instance, created with these arguments when it is not loaded.
template <class Form, class... Args>
Form* LoadForm(Args&&... args) {
  if (!FormInstance<Form>()) FormInstance<Form>() = new Form(std::forward<Args>(args)...);
  return LoadedForm<Form>();
}

// Names a fixed-size dialog and gives it its title and the window icon.
void SetUpDialog(QDialog* dialog, const std::string& name, const std::string& title, const QSize& size);

// An empty name gives the control a generated name (captions that nothing
// else uses).
QLabel* NewLabel(QWidget* parent, const std::string& name, const std::string& caption, const QRect& at);
QPushButton* NewButton(QWidget* parent, const std::string& name, const std::string& caption, const QRect& at);
QCheckBox* NewCheckBox(QWidget* parent, const std::string& name, const std::string& caption, const QRect& at);
QRadioButton* NewOption(QWidget* parent, const std::string& name, const std::string& caption, const QRect& at);
// A tab control, and a page of it under its caption.
QTabWidget* NewTabControl(QWidget* parent, const std::string& name, const QRect& at);
QWidget* NewTab(QTabWidget* tabs, const std::string& name, const std::string& caption);
QGroupBox* NewFrame(QWidget* parent, const std::string& name, const std::string& caption, const QRect& at);
// A text box, and one that shows its text as password dots.
QLineEdit* NewTextBox(QWidget* parent, const std::string& name, const QRect& at);
QLineEdit* NewPasswordBox(QWidget* parent, const std::string& name, const QRect& at);

// The OK button (the default) and the Cancel button of a dialog, side by
// side from (left, top), wired to the dialog's cmdOk_Click and cmdCancel_Click.
template <class Dialog>
void NewOkCancel(Dialog* dialog, int left, int top) {
  dialog->cmdOk = NewButton(dialog, "cmdOk", "&OK", {left, top, 80, 28});
  dialog->cmdCancel = NewButton(dialog, "cmdCancel", "&Cancel", {left + 92, top, 80, 28});
  dialog->cmdOk->setDefault(true);
  QObject::connect(dialog->cmdOk, &QPushButton::clicked, dialog, &Dialog::cmdOk_Click);
  QObject::connect(dialog->cmdCancel, &QPushButton::clicked, dialog, &Dialog::cmdCancel_Click);
}

// A caption with its description beside it: both read from their top, so the
// first lines stand level whatever the heights of the two labels.
void LevelWithCaption(QLabel* caption, QLabel* description);

// Shows a details text whose lines are a caption, one or more tabs and a
// value (CR LF between lines) with every value starting in one column just
// past the widest caption, whatever the font; the text itself is kept.
void ShowTabbedDetails(QTextEdit* box, const std::string& crlfText);

// Gives each control its own name as its Tag, the key of its tool tip.
void TagByName(std::initializer_list<QWidget*> controls);

// The text box's text in the system's bytes.
std::string TextOf(const QLineEdit* box);
// Gives the box the focus with its whole text selected.
void FocusAndSelect(QLineEdit* box);

// The character a key types into a text box: 8 for Backspace, the code of a
// printable character; 0 for a key that types none (Tab and Shift+Tab, Enter,
// Escape, arrows, Home/End, Delete, and every Ctrl or Alt shortcut), which a
// key filter passes on to its usual meaning.
int TypedCharacter(const QKeyEvent* key);

// Makes the box take digits only: a typed character other than a digit or
// Backspace is dropped (with a beep when `beep` is set), and a paste that is
// not all digits is refused. Every key that types no character keeps its
// meaning, so Tab moves on and the dialog's default and cancel buttons answer
// Enter and Escape as from any other box.
void TakeDigitsOnly(QLineEdit* box, bool beep);

// Shows `kept`, what a number box keeps of its text (its value held in
// range), in place of the text when the two differ. A value raised to the
// box's lowest (an emptied box, a number below it) is shown selected, so
// that the next digit typed replaces it rather than following it: emptying
// "80" and typing 443 gives 443, not 1443.
void ShowKeptNumber(QLineEdit* box, const std::string& kept);

// Lets the keyboard reach the cells of a list whose rows are selected whole:
// Left and Right move the current cell along its row, its selection kept,
// and the Menu key, Shift+F10 and the keyboard's context-menu event call
// `open` with a point of the current cell in the list's viewport, so that the
// form opens the menu that a click on that cell opens. Nothing opens while
// the current row is not selected.
void OpenCellMenusFromKeys(QTreeWidget* list, std::function<void(const QPoint&)> open);

}  // namespace mv
