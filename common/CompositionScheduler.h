#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "common/Composer.h"

// Composes the desktop picture off the user-interface thread. The plan is taken on this thread
// once the desktop backend has read the desktop without waiting, the picture drawn and saved on
// a worker, and installed from this thread again. A burst of requests makes one composition; one
// overtaken by a newer request is dropped, never installed after it.
class TCompositionScheduler : public QObject {
  Q_OBJECT
public:
  explicit TCompositionScheduler(QObject* Parent = nullptr);
  ~TCompositionScheduler() override;

  // Told once the desktop shows what held when it was asked, or why it could not: empty when
  // it does (or nothing was to be composed), else the failure.
  using TAnswer = std::function<void(const QString& Failure)>;

  // Composes soon with what the settings, the list and the desktop hold by then; a failure is
  // told through Failed.
  void Request();
  // As Request; Answer hears the outcome, and a failure goes to it instead of Failed.
  void Request(TAnswer Answer);
  // Whether a composition is asked for, being drawn or being installed.
  bool IsBusy() const;
  // For the program's end, when the event loop turns no more: what was asked for is composed
  // and installed here and now, waiting for the desktop; a failure is only logged.
  void ComposeAskedNow();

signals:
  void Started();  // planned, and drawing on the worker
  void Installed();
  void Failed(const QString& Message);

private:
  struct TDrawn {
    QImage Picture;
    QString Failure;
  };
  static TDrawn Draw(const TCompositionPlan& Plan);
  void Start();
  void DesktopRead();
  void DesktopGone();
  void DrawingEnded();
  void Finish(const QString& Failure);
  void Install(const QImage& Picture);

  QTimer m_Coalesce;
  QFutureWatcher<TDrawn> m_Drawing;
  std::optional<TCompositionPlan> m_Plan;
  bool m_Requested = false;
  // Who hears the outcome: those asking for the next composition, and those of the one under
  // way; whether anyone of them asked without an answer of their own.
  QList<TAnswer> m_Asking;
  QList<TAnswer> m_Answering;
  bool m_PlainAsked = false;
  bool m_PlainAnswering = false;
  bool m_Composing = false;  // from the desktop's read until the install's outcome
  // While the desktop is read: a backend replaced meanwhile never answers.
  QMetaObject::Connection m_ReadingDesktop;
};

// The program's scheduler, made on first use as a child of the application object; its
// failures reach the user in a box that does not wait.
TCompositionScheduler& CompositionScheduler();
