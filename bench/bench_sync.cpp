// Sync cycles against a local Radicale server, each beside a floor measured in the same run: the
// first sync of 1,000 items beside python3-caldav fetching the same items, and a cycle with
// nothing changed beside one bare sync-collection request to the same server.
#include "support/MemoryList.h"
#include "support/RadicaleServer.h"
#include "sync/SyncEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <ctime>

namespace {

constexpr int ItemCount = 1000;

// What python3-caldav needs to fetch every task, timed inside the interpreter so that its
// start-up does not count.
const char* const PeerFetch = R"(
import caldav, os, sys, time
client = caldav.DAVClient(url=sys.argv[1], username=sys.argv[2], password=os.environ["PEER_PASSWORD"])
calendar = caldav.Calendar(client=client, url=sys.argv[1])
start = time.monotonic()
tasks = calendar.todos(include_completed=True)
print(len(tasks), (time.monotonic() - start) * 1000)
)";

struct TTimes {
  double WallMs = 0;
  double CpuMs = 0;
};

template <class TRun>
TTimes Timed(TRun&& Run) {
  QElapsedTimer Wall;
  const std::clock_t Cpu = std::clock();
  Wall.start();
  Run();
  return {double(Wall.nsecsElapsed()) / 1e6, double(std::clock() - Cpu) * 1000.0 / CLOCKS_PER_SEC};
}

TCycleResult Cycle(TSyncEngine& Engine) {
  std::optional<TCycleResult> Result;
  QObject::connect(&Engine, &TSyncEngine::CycleFinished, &Engine,
                   [&](const TCycleResult& Done) { Result = Done; });
  Engine.RunCycle();
  if (!QTest::qWaitFor([&] { return Result.has_value(); }, 600000))
    std::fprintf(stderr, "the cycle did not end\n");
  QObject::disconnect(&Engine, &TSyncEngine::CycleFinished, &Engine, nullptr);
  if (!Result || !Result->InStep)
    std::fprintf(stderr, "cycle failed: %s\n", Result ? qPrintable(Result->Error) : "no end");
  return Result.value_or(TCycleResult());
}

double PeerFetchMs(const TRadicaleServer& Server, const QUrl& Calendar) {
  QProcess Peer;
  QProcessEnvironment Environment = Server.PrivateEnvironment();
  Environment.insert(QStringLiteral("PEER_PASSWORD"), TRadicaleServer::Password());
  Peer.setProcessEnvironment(Environment);
  Peer.start(QString::fromLatin1(TRadicaleServer::Python),
             {QStringLiteral("-c"), QString::fromLatin1(PeerFetch), Calendar.toString(),
              TRadicaleServer::User()});
  Peer.waitForFinished(600000);
  const QList<QByteArray> Answer = Peer.readAllStandardOutput().trimmed().split(' ');
  return Answer.size() == 2 ? Answer[1].toDouble() : -1;
}

// Waits for a request's answer; false when none came back.
bool Await(const std::function<void(std::function<void()>)>& Request) {
  bool Done = false;
  Request([&Done] { Done = true; });
  return QTest::qWaitFor([&] { return Done; }, 60000);
}

double BareSyncCollectionMs(TCalDavClient& Client, const QUrl& Calendar, const QByteArray& Token) {
  return Timed([&] {
           Await([&](auto Done) {
             Client.SyncCollection(Calendar, Token, [Done](const TListing&) { Done(); });
           });
         })
      .WallMs;
}

// The same items written one after another by bare PUTs, as the engine writes them, into a
// list of their own.
double BarePutsMs(TCalDavClient& Client, const TRadicaleServer& Server, const TMemoryList& List) {
  const QUrl Calendar = Server.Address(QStringLiteral("/alice/bare/"));
  Await([&](auto Done) {
    Client.MakeCalendar(Calendar, QStringLiteral("Bare"), [Done](const TDavReply&) { Done(); });
  });
  const QDateTime Now = QDateTime::currentDateTimeUtc();
  return Timed([&] {
           for (const TLocalItem& Item : List.Entries)
             Await([&](auto Done) {
               Client.Put(Calendar.resolved(QUrl(Item.Uid + QStringLiteral(".ics"))),
                          TIcsTodo::NewText(Item.Uid, Item.Fields, Now), {},
                          [Done](const TDavReply&) { Done(); });
             });
         })
      .WallMs;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication Application(argc, argv);
  TRadicaleServer Server;
  const QString Missing = Server.MissingPart();
  if (!Missing.isEmpty()) {
    std::printf("skipped: %s\n", qPrintable(Missing));
    return 0;
  }
  QString Error;
  if (!Server.Start(Error)) {
    std::fprintf(stderr, "%s\n", qPrintable(Error));
    return 1;
  }
  const QUrl Calendar = Server.Address(QStringLiteral("/alice/bench/"));
  TCalDavClient Client;
  Client.SetCredentials(TRadicaleServer::User(), TRadicaleServer::Password());
  if (!Await([&](auto Done) {
        Client.MakeCalendar(Calendar, QStringLiteral("Bench"),
                            [Done](const TDavReply&) { Done(); });
      }))
    return 1;

  QTemporaryDir Folders;
  const auto Engine = [&](TMemoryList& List, const QString& Machine) {
    auto Made = std::make_unique<TSyncEngine>(List, Folders.filePath(Machine));
    Made->SetAccount({Calendar, TRadicaleServer::User(), TRadicaleServer::Password()});
    return Made;
  };

  TMemoryList Writer;
  for (int Item = 0; Item < ItemCount; ++Item)
    Writer.AddNew(QStringLiteral("Item %1 with a description of a usual length").arg(Item));
  const auto Pushing = Engine(Writer, QStringLiteral("writer"));
  const TTimes Push = Timed([&] { Cycle(*Pushing); });
  const double BarePush = BarePutsMs(Client, Server, Writer);

  TMemoryList Reader;
  const auto Pulling = Engine(Reader, QStringLiteral("reader"));
  const TTimes Pull = Timed([&] { Cycle(*Pulling); });
  const double PeerPull = PeerFetchMs(Server, Calendar);

  const TTimes Quiet = Timed([&] { Cycle(*Pulling); });
  QString StateError;
  const QByteArray Token =
      TSyncState::Load(Folders.filePath(QStringLiteral("reader")), StateError).Token;
  const double Bare = BareSyncCollectionMs(Client, Calendar, Token);

  std::printf("%d items (%lld on the reader's list)\n", ItemCount,
              static_cast<long long>(Reader.Entries.size()));
  std::printf(
      "  first push      %9.1f ms wall   the same items by bare PUTs       %9.1f ms  "
      "(x%.2f), %.1f ms CPU\n",
      Push.WallMs, BarePush, Push.WallMs / BarePush, Push.CpuMs);
  std::printf(
      "  first pull      %9.1f ms wall   python3-caldav fetch of the same  %9.1f ms  "
      "(x%.2f)\n",
      Pull.WallMs, PeerPull, Pull.WallMs / PeerPull);
  std::printf(
      "  quiet cycle     %9.1f ms wall   one bare sync-collection request  %9.1f ms  "
      "(x%.2f), %.1f ms CPU\n",
      Quiet.WallMs, Bare, Quiet.WallMs / Bare, Quiet.CpuMs);
  return 0;
}
