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
// A command: this word, then its arguments as a JSON array on the same line. The instance
// answers Taken as it begins to apply it, then the answer, one line of JSON: a start that loses
// the instance after Taken knows that the command may have been applied. An instance from before
// the confirmation answers Handled and runs nothing.
inline const QByteArray ConfirmedCommandRequest = QByteArrayLiteral("confirmed-command ");
inline const QByteArray Taken = QByteArrayLiteral("taken\n");
// The same without the confirmation, as older starts give it: only the answer comes back.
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
