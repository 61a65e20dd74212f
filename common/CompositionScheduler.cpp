#include "common/CompositionScheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>
#include <utility>

#include "common/DesktopPicture.h"
#include "common/Globals.h"
#include "common/Messages.h"

TCompositionScheduler::TCompositionScheduler(QObject* Parent) : QObject(Parent) {
  // Every request made in one pass of the event loop is one composition.
  m_Coalesce.setSingleShot(true);
  m_Coalesce.setInterval(0);
  connect(&m_Coalesce, &QTimer::timeout, this, &TCompositionScheduler::Start);
  connect(&m_Drawing, &QFutureWatcher<TDrawn>::finished, this,
          &TCompositionScheduler::DrawingEnded);
}

// The worker holds only its plan, but its file must be whole before the program goes on.
TCompositionScheduler::~TCompositionScheduler() { m_Drawing.waitForFinished(); }

void TCompositionScheduler::Request() {
  m_PlainAsked = true;
  Request(TAnswer());
}

void TCompositionScheduler::Request(TAnswer Answer) {
  if (Answer)
    m_Asking.append(std::move(Answer));
  m_Requested = true;
  if (!m_Composing)
    m_Coalesce.start();
}

bool TCompositionScheduler::IsBusy() const { return m_Requested || m_Composing; }

void TCompositionScheduler::ComposeAskedNow() {
  if (!IsBusy())
    return;
  disconnect(std::exchange(m_ReadingDesktop, {}));
  m_Coalesce.stop();
  m_Drawing.waitForFinished();
  m_Requested = false;
  m_Composing = false;
  m_Asking.clear();
  m_Answering.clear();
  m_PlainAsked = m_PlainAnswering = false;
  try {
    ComposeDesktop();
  } catch (const std::exception& Failure) {
    qWarning("%s", Failure.what());
  }
}

TCompositionScheduler::TDrawn TCompositionScheduler::Draw(const TCompositionPlan& Plan) {
  try {
    return {DrawComposition(Plan), {}};
  } catch (const std::exception& Failure) {
    return {{}, QString::fromUtf8(Failure.what())};
  }
}

void TCompositionScheduler::Start() {
  m_Requested = false;
  m_Composing = true;
  m_Answering.append(std::exchange(m_Asking, {}));
  m_PlainAnswering = m_PlainAnswering || std::exchange(m_PlainAsked, false);
  TDesktopBackend& Backend = DesktopBackend();
  m_ReadingDesktop =
      connect(&Backend, &QObject::destroyed, this, &TCompositionScheduler::DesktopGone);
  const QPointer<TCompositionScheduler> Alive(this);
  Backend.ReadDesktopLater([this, Alive] {
    if (Alive)
      DesktopRead();
  });
}

// The new backend reads its desktop instead, for the same askers.
void TCompositionScheduler::DesktopGone() {
  m_ReadingDesktop = {};
  m_Composing = false;
  m_Requested = true;
  m_Coalesce.start();
}

void TCompositionScheduler::DesktopRead() {
  // Not waited for any more: the program's end composed at once.
  if (!disconnect(std::exchange(m_ReadingDesktop, {})))
    return;
  try {
    m_Plan = PlanComposition();
  } catch (const std::exception& Failure) {
    Finish(QString::fromUtf8(Failure.what()));
    return;
  }
  if (!m_Plan) {
    Finish({});
    return;
  }
  m_Drawing.setFuture(QtConcurrent::run(&TCompositionScheduler::Draw, *m_Plan));
  emit Started();
}

void TCompositionScheduler::DrawingEnded() {
  const TDrawn Drawn = m_Drawing.result();
  // Overtaken: the newer request composes instead, with what holds now, and answers for both.
  if (m_Requested) {
    m_Composing = false;
    m_Coalesce.start();
    return;
  }
  if (!Drawn.Failure.isEmpty()) {
    Finish(Drawn.Failure);
    return;
  }
  // The user's own wallpaper was given back while this was drawn: it stays.
  if (!Settings->DisplayList() && DesktopBackend().IsGivenBack()) {
    Finish({});
    return;
  }
  try {
    Install(Drawn.Picture);
  } catch (const std::exception& Failure) {
    Finish(QString::fromUtf8(Failure.what()));
  }
}

void TCompositionScheduler::Install(const QImage& Picture) {
  const QPointer<TCompositionScheduler> Alive(this);
  InstallCompositionLater(*m_Plan, Picture, [this, Alive](const QString& Failure) {
    if (!Alive)
      return;
    if (Failure.isEmpty())
      emit Installed();
    Finish(Failure);
  });
}

void TCompositionScheduler::Finish(const QString& Failure) {
  m_Composing = false;
  const QList<TAnswer> Answers = std::exchange(m_Answering, {});
  if (std::exchange(m_PlainAnswering, false) && !Failure.isEmpty())
    emit Failed(Failure);
  for (const TAnswer& Answer : Answers)
    Answer(Failure);
  if (m_Requested)
    m_Coalesce.start();
}

TCompositionScheduler& CompositionScheduler() {
  auto* Scheduler = QCoreApplication::instance()->findChild<TCompositionScheduler*>(
      QString(), Qt::FindDirectChildrenOnly);
  if (!Scheduler) {
    Scheduler = new TCompositionScheduler(QCoreApplication::instance());
    QObject::connect(Scheduler, &TCompositionScheduler::Failed, Scheduler,
                     [](const QString& Message) {
                       ShowFailureWithoutWaiting(std::runtime_error(Message.toStdString()));
                     });
  }
  return *Scheduler;
}
