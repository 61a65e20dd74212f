#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QObject;

// The requests made of sway over its IPC socket, numbered as sway's protocol numbers them.
enum class TSwayRequest : quint32 {
  RunCommand = 0,
  GetOutputs = 3,
};

// What sway answered to one request.
struct TSwayReply {
  bool Ok = false;     // answered; for a command, every part of it done
  QByteArray Payload;  // sway's answer, JSON
  QString Error;       // why not: what sway said, or what went wrong on the way
};

// One request to the sway of $SWAYSOCK, as swaymsg makes it without the cost of starting a
// program; the answer waited for no longer than a desktop tool's.
TSwayReply AskSway(TSwayRequest Request, const QByteArray& Payload = {});
// As AskSway without waiting: Done hears the reply on this thread, once it came, failed or its
// time was up. A request still open when Context is destroyed reports nothing.
void AskSwayLater(TSwayRequest Request, const QByteArray& Payload, QObject* Context,
                  std::function<void(const TSwayReply&)> Done);
