#pragma once
// Whether the host can show the library's windows and message boxes. A host without a
// QApplication (a plain C program, a service) or a call from a thread other than the one that
// runs it must not get a widget: Qt ends the process on the first one. Such calls fail with
// their own failure result instead and say why on standard error.
#include <QString>

namespace hal::security {

// True when a QApplication runs and the calling thread is its thread.
bool guiAvailable();

// Asked before a window is built: true when it may open; otherwise writes why to standard
// error and returns false, and the caller returns its failure result.
bool mayOpenWindow(const QString& caption);

// Whether the host handed over its own presenter: its message boxes are then its own concern,
// with or without a QApplication.
void setHostPresenter(bool handedOver);
bool hostPresenter();

// The answer a message box gets when nobody can be asked: Cancel, else No, else OK, whichever
// it offers first, so that nothing goes ahead unseen; otherwise its default button.
int unattendedAnswer(int buttons, int defaultButton);

// Writes a message box that cannot be shown to standard error as one line.
void writeUnshownMessage(const QString& caption, const QString& text);

}  // namespace hal::security
