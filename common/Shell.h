#pragma once

#include <QString>

// The manual and the shell (Shell.cpp).

// Opens a file, folder, web address or "mailto:" link with the desktop's program for it, and
// says so when the desktop has none.
void OpenDocument(const QString& Target);
void ShowHelpTopic(const QString& Topic);
// The product's web page and a mail to support; where the build names no real address, the
// manual's pages about Tasklume and on getting help.
void OpenProductPage();
void OpenSupportMail();
QString MyDocumentsFolder();
// Whether a menu can open at the pointer with no window of ours under it: Wayland lets only a
// window that has the pointer open one.
bool MenusOpenAtThePointer();
// Whether the tray icon can offer the program's menu here: a tray is there and the menu opens.
bool TrayOffersMenu();
