#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/CommandAnswer.h"

// What a start and the running instance say to each other over the rendezvous socket: one line
// each way.
namespace Rendezvous {

inline const QByteArray Announcement = QByteArrayLiteral("second-instance\n");
inline const QByteArray QuitRequest = QByteArrayLiteral("quit\n");
inline const QByteArray Handled = QByteArrayLiteral("handled\n");
// A command: this word, then its arguments as a JSON array on the same line; the answer is one
// line of JSON.
inline const QByteArray CommandRequest = QByteArrayLiteral("command ");

inline QByteArray AnswerLine(const TCommandAnswer& Answer) {
  const QJsonObject Object{{QStringLiteral("status"), Answer.Status},
                           {QStringLiteral("output"), Answer.Output},
                           {QStringLiteral("error"), Answer.Error}};
  return QJsonDocument(Object).toJson(QJsonDocument::Compact) + '\n';
}

inline TCommandAnswer Refusal(const QString& Text) {
  return {TCommandAnswer::Refused, {}, Text + QLatin1Char('\n')};
}

}  // namespace Rendezvous
