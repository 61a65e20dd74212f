#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include "common/StartUp.h"

// The real tour lies beside the tests, and a first start of the hidden main object would start
// it; on the offscreen platform it would never close and would hold the test run open. Recording
// the first start beside the tests makes every start a later one.
inline void MarkTourSeenBesideTests() {
  const QString Beside =
      QCoreApplication::applicationDirPath() + QLatin1Char('/') + UserFolderName();
  QDir().mkdir(Beside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile Record(Beside + QStringLiteral("started.flag"));
  QVERIFY(Record.open(QIODevice::WriteOnly | QIODevice::Truncate));
  Record.write("1\n");
}
