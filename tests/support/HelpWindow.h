#pragma once

#include <QApplication>
#include <QTextBrowser>

// The manual's window when it is shown, and the page viewer inside it.
inline QWidget* VisibleHelpWindow() {
  for (QWidget* Widget : QApplication::topLevelWidgets()) {
    if (Widget->objectName() == QLatin1String("HelpWindow") && Widget->isVisible())
      return Widget;
  }
  return nullptr;
}

inline QTextBrowser* VisibleHelpViewer() {
  QWidget* Window = VisibleHelpWindow();
  return Window ? Window->findChild<QTextBrowser*>(QStringLiteral("HelpViewer")) : nullptr;
}
