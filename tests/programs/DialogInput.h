#pragma once
// Keyboard and clipboard input for the dialog tests, sent to the real
// controls as the user's keys and pastes would reach them.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <string>

namespace mvtest {

inline void sendKey(QWidget* w, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
}

// Types the text into the box key by key, as the user would.
inline void typeInto(QLineEdit* box, const std::string& text) {
  box->setFocus();
  for (char c : text) {
    int key = c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : (c >= 'A' && c <= 'Z' ? Qt::Key_A + (c - 'A') : c);
    sendKey(box, key, QString(QChar(c)));
  }
}

inline void pasteInto(QLineEdit* box, const QString& text) {
  QApplication::clipboard()->setText(text);
  box->setFocus();
  box->paste();
}

// In the dialog, shown: Tab from the box, then the box emptied with Backspace,
// `typed` typed and `key` pressed there. True when Tab left the box.
inline bool retypeThenPress(QDialog* dialog, QLineEdit* box, const std::string& typed, Qt::Key key) {
  dialog->show();
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Tab);
  const bool left = dialog->focusWidget() != box;
  for (auto n = box->text().size(); n > 0; --n) QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, QString::fromStdString(typed));
  QTest::keyClick(box, key);
  return left;
}

}  // namespace mvtest
