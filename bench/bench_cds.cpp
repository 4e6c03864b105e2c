// The decision-support service as the practice software meets it: the
// running `tavrex-cli serve-cds` on the large database, driven by keep-alive
// clients over loopback with order-sign requests of 5 and 20 medicines, on 1
// and 16 connections. Floor: the engine's warm list check of the same
// medicines in this process. Memory: the service's resident size before and
// after 100 000 requests.
#include "benchsupport.h"
#include "clinical/interactionengine.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using namespace tavrex;
using namespace tavrex::bench;

// Shared state that prepare() fills before any benchmark runs and that orderSign, Client,
// serviceRssKb and the benchmarks read. The port stays 0 when the service's listening line never
// showed up, and the HTTP benchmarks take that to mean the service is not running.
struct Setup {
    QStringList codes; // TTT codes, the first 5 or all 20 make a list
    QProcess *service = nullptr;
    quint16 port = 0;
};
// Created by prepare() even without a database, so main() tests both it and its service before
// stopping anything.
Setup *setup = nullptr;

// Builds the whole request, headers and body: one draft MedicationRequest per code. The argument
// must not exceed the number of codes (20), because codes[i] is indexed unchecked. drive() builds
// it once and sends the same bytes on every request.
QByteArray orderSign(int medicines)
{
    QJsonArray entries;
    for (int i = 0; i < medicines; ++i)
        entries.append(QJsonObject{
            {QStringLiteral("resource"),
             QJsonObject{{QStringLiteral("resourceType"), QStringLiteral("MedicationRequest")},
                         {QStringLiteral("id"), QString::number(i)},
                         {QStringLiteral("status"), QStringLiteral("draft")},
                         {QStringLiteral("medicationCodeableConcept"),
                          QJsonObject{{QStringLiteral("coding"),
                                       QJsonArray{QJsonObject{{QStringLiteral("system"), QStringLiteral("https://tavrex.hu/fhir/CodeSystem/ttt")},
                                                              {QStringLiteral("code"), setup->codes[i]}}}}}}}}});
    const QJsonObject root{{QStringLiteral("hook"), QStringLiteral("order-sign")},
                           {QStringLiteral("hookInstance"), QStringLiteral("bench")},
                           {QStringLiteral("context"), QJsonObject{{QStringLiteral("patientId"), QStringLiteral("1")},
                                                                   {QStringLiteral("draftOrders"),
                                                                    QJsonObject{{QStringLiteral("resourceType"), QStringLiteral("Bundle")},
                                                                                {QStringLiteral("entry"), entries}}}}}};
    // Content-Length is taken from this serialized body, so it matches the bytes actually sent.
    const QByteArray body = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // No Connection header is sent, so under HTTP/1.1 the connection stays open for the next
    // exchange on the same Client.
    return "POST /cds-services/order-sign HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// One keep-alive connection with blocking calls.
class Client {
public:
    // Connects to the service on loopback. A failure is kept in m_ok rather than thrown, so every
    // exchange on this client then returns 0 and counts as a failure.
    Client()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Nagle is off so that a small request is not held back waiting for an acknowledgement,
        // which would add delay to each keep-alive round trip.
        int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(setup->port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = ::connect(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    ~Client() { ::close(m_fd); }

    // Sends the request, reads the whole answer; its status (0 on failure).
    int exchange(const QByteArray &request)
    {
        // A partial send counts as a failure; the unsent rest is not retried.
        if (!m_ok || ::send(m_fd, request.constData(), size_t(request.size()), 0) != request.size())
            return 0;
        for (;;) {
            // Bytes left from an earlier read may already hold a whole answer, so the buffer is
            // checked before reading again.
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end >= 0) {
                static const QRegularExpression length(QStringLiteral("Content-Length: (\\d+)"),
                                                       QRegularExpression::CaseInsensitiveOption);
                const auto m = length.match(QString::fromLatin1(m_buffer.left(end)));
                // The answer's length is the header, 4 bytes of blank line, then the body. For
                // example, a header ending at 100 with Content-Length 250 gives 354. Without a
                // Content-Length the answer is taken as the header alone.
                const qsizetype total = end + 4 + (m.hasMatch() ? m.captured(1).toLongLong() : 0);
                if (m_buffer.size() >= total) {
                    // The status is read from bytes 9 to 11 of the status line, "HTTP/1.1 200 OK"
                    // giving 200. This relies on the buffer starting exactly at an answer.
                    const int status = m_buffer.mid(9, 3).toInt();
                    // Only this answer is removed; any bytes of a following answer stay for the
                    // next exchange.
                    m_buffer.remove(0, total);
                    return status;
                }
            }
            char chunk[65536];
            // Blocks until data arrives. Zero means the peer closed the connection and a negative
            // value is an error; both end the exchange with status 0.
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return 0;
            m_buffer.append(chunk, n);
        }
    }

private:
    int m_fd = -1;
    bool m_ok = false;
    QByteArray m_buffer;
};

// Reads the service's resident size in kB from the Linux /proc status file: "VmRSS:   12345 kB"
// gives 12345. Returns -1 when the file cannot be opened or has no such line.
long serviceRssKb()
{
    QFile f(QStringLiteral("/proc/%1/status").arg(setup->service->processId()));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// requests per connection on connections; latencies of every request.
struct Load {
    // Milliseconds, one per request over all connections, grouped by the thread that finished
    // first.
    std::vector<double> latencies;
    // Wall time of the whole drive, thread start and connecting included.
    double seconds = 0;
    int failures = 0;
};
// Starts one thread per connection, each with its own Client, sending requestsEach requests one
// after another. Every status but 200 counts as a failure, 0 included, and the time of a failed
// request is still recorded. Each thread merges its results under the mutex once, at its end, so
// no lock is held while requests are timed.
Load drive(int medicines, int connections, int requestsEach)
{
    const QByteArray request = orderSign(medicines);
    Load load;
    std::mutex lock;
    std::vector<std::thread> threads;
    const auto t0 = std::chrono::steady_clock::now();
    for (int c = 0; c < connections; ++c)
        threads.emplace_back([&] {
            Client client;
            std::vector<double> mine;
            int failed = 0;
            for (int i = 0; i < requestsEach; ++i) {
                const auto a = std::chrono::steady_clock::now();
                if (client.exchange(request) != 200)
                    ++failed;
                mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
            }
            std::lock_guard<std::mutex> g(lock);
            load.latencies.insert(load.latencies.end(), mine.begin(), mine.end());
            load.failures += failed;
        });
    for (std::thread &t : threads)
        t.join();
    // req_per_s in BM_OrderSign divides the number of requests by this time.
    load.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return load;
}

// Floor: the warm list check of the same medicines in this process.
void BM_Floor(benchmark::State &state)
{
    if (skipWithoutDatabase(state))
        return;
    InteractionEngine engine(largeDatabase());
    const QStringList codes = setup->codes.mid(0, int(state.range(0)));
    // An untimed first call, so the loop measures the warm check.
    engine.getInteractions(codes);
    Timer t;
    for (auto _ : state) {
        t.start();
        const InteractionCheck c = engine.getInteractions(codes);
        t.stop();
        benchmark::DoNotOptimize(c.minLevel);
        // Overwritten on each iteration; the last check's count is the one reported.
        state.counters["pairs_found"] = double(c.results.size());
    }
    reportPercentiles(state, t);
}
BENCHMARK(BM_Floor)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// order-sign over HTTP: range(0) medicines, range(1) connections.
void BM_OrderSign(benchmark::State &state)
{
    if (skipWithoutDatabase(state) || !setup->port) {
        state.SkipWithError("the service did not start");
        return;
    }
    const int medicines = int(state.range(0)), connections = int(state.range(1));
    // An untimed warm-up of 50 requests per connection, on connections of its own that close when
    // it returns.
    drive(medicines, connections, 50); // warm
    Load load;
    for (auto _ : state) {
        // A single iteration: 2000 requests on one connection, or 16 × 500 = 8000 on sixteen.
        load = drive(medicines, connections, connections == 1 ? 2000 : 500);
        // With manual time, the iteration's time is the drive's wall time rather than the loop's
        // own clock.
        state.SetIterationTime(load.seconds);
    }
    state.counters["req_per_s"] = double(load.latencies.size()) / load.seconds;
    state.counters["p50_ms"] = percentile(load.latencies, 0.50);
    state.counters["p95_ms"] = percentile(load.latencies, 0.95);
    // The 1.0 percentile is the largest latency.
    state.counters["max_ms"] = percentile(load.latencies, 1.0);
    state.counters["failures"] = load.failures;
}
BENCHMARK(BM_OrderSign)->Args({5, 1})->Args({20, 1})->Args({5, 16})->Args({20, 16})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The service's resident memory over 100 000 requests of 5 medicines on 16 connections.
void BM_Memory(benchmark::State &state)
{
    if (skipWithoutDatabase(state) || !setup->port) {
        state.SkipWithError("the service did not start");
        return;
    }
    for (auto _ : state) {
        // 16 × 625 = 10 000 warm-up requests before the first reading.
        drive(5, 16, 625); // 10 000 to warm up
        const long before = serviceRssKb();
        long middle = 0;
        int failures = 0;
        // Ten rounds of 10 000 requests. The reading after round index 4 follows 50 000 of them
        // (60 000 in all), and the final reading follows 110 000.
        for (int round = 0; round < 10; ++round) {
            failures += drive(5, 16, 625).failures;
            if (round == 4)
                middle = serviceRssKb();
        }
        state.counters["rss_after_10k_kb"] = double(before);
        state.counters["rss_after_60k_kb"] = double(middle);
        state.counters["rss_after_110k_kb"] = double(serviceRssKb());
        state.counters["failures"] = failures;
    }
}
BENCHMARK(BM_Memory)->Iterations(1)->Unit(benchmark::kSecond);

// Passed to runBenchmarks. Without a database it still returns true and leaves the benchmarks to
// skip; it returns false only when fewer than 20 codes are found.
bool prepare()
{
    setup = new Setup;
    Database *db = largeDatabase();
    if (!db)
        return true; // the benchmarks say why they skip
    // Medicines of ingredients that interact, spread over the file.
    setup->codes = column(db, QStringLiteral(
        "select TTT_OEP from GY_GYOGYSZER where TTT_OEP <> '' and QMTHATKOD in (select QMTHAT_FI from INTERAKCIO) "
        "and rowid % 97 = 3 order by rowid"));
    // Keeps the first 20 in rowid order, the order orderSign and BM_Floor use.
    setup->codes = setup->codes.mid(0, 20);
    if (setup->codes.size() < 20)
        return false;
    // The request log goes to a file (a pipe nobody reads would stop the service).
    const QString log = QDir::temp().filePath(QStringLiteral("bench_cds_%1.log").arg(QCoreApplication::applicationPid()));
    setup->service = new QProcess;
    // Standard output is discarded, and standard error goes to the log, where the listening line
    // is looked for.
    setup->service->setStandardOutputFile(QProcess::nullDevice());
    setup->service->setStandardErrorFile(log);
    // Port 0 lets the service choose a free port; the chosen one is learned from the log.
    setup->service->start(QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli"),
                          {QStringLiteral("serve-cds"), QStringLiteral("--db"), largeDatabasePath(), QStringLiteral("--port"),
                           QStringLiteral("0")});
    const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/"));
    QRegularExpressionMatch m;
    // Polls every 100 ms, at most 300 times (about 30 s), reading the whole log each time.
    for (int i = 0; i < 300 && !m.hasMatch(); ++i) {
        QThread::msleep(100);
        QFile f(log);
        if (f.open(QIODevice::ReadOnly))
            m = listening.match(QString::fromUtf8(f.readAll()));
    }
    // Without a match the capture is empty and the port becomes 0, so the HTTP benchmarks skip.
    setup->port = quint16(m.captured(1).toUInt());
    std::printf("service: port %u, log %s\n", unsigned(setup->port), qPrintable(log));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const int rc = tavrex::bench::runBenchmarks(argc, argv, prepare);
    if (setup && setup->service) {
        // On Unix terminate() sends SIGTERM; the wait lasts up to 5 s.
        setup->service->terminate();
        setup->service->waitForFinished(5000);
    }
    return rc;
}
