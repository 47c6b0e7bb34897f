// focimo-testkernel: a stand-in for the kernel process, so that the kernel
// client can be tried against a real process. It holds "KERNEL_IS_ACTIVE",
// owns the kernel's inbox objects, accepts (or refuses) modules, answers
// pings and, once a module is connected, plays the commands of a script:
//
//   data CODE SIZE [compressed]   a data message of SIZE bytes 0, 1, 2, ...
//   warning TEXT                  Lum_Warning with TEXT
//   fatal TEXT                    Lum_Error with Lum_FatalError and TEXT
//   error CODE                    Lum_Error with CODE as the error code
//   message CODE                  a bare message of any code
//   ping                          Lum_Ping
//   disconnect                    Lum_Disconnected
//   sleep MS
//
// With --answer-ping CODE it answers every Lum_Ping of the connected module
// with an empty message CODE, so that a module can time the round trip.
// With --name TEXT its messages carry TEXT as their Name ("KERNEL" else).
// Texts go out in the system's code page, as the kernel writes them.
//
// Every message it reads is printed as "received CODE GUID error=E size=N
// compressed=C name=HEX description=HEX data=HEX" on its output: the bytes of
// the two short texts (without their length byte) and the payload's first
// bytes (at most 16), so that a test sees exactly what was written.
//
// With --stream RECORD it plays a numbered two-way stream instead, made to
// be killed at any moment and started again on the same record:
//
//   module to kernel  ClientMsg n   the kernel accepts n once, in order,
//                                   and answers ClientAck n (again for a
//                                   message that comes again)
//   kernel to module  KernelMsg n   sent again whenever the module connects,
//                                   until KernelAck n comes back; then n + 1
//
// (codes in StreamProtocol.h). Every payload begins with three 32-bit
// numbers: n, and the sender's own numbering of what it sent (the kernel's:
// its start count and a count of its messages, also in Lum_Connected).
// RECORD holds what the kernel did, one record of stream::RecordSize bytes
// per line, written before the kernel acts on it (a kill loses no record
// that was acted on, and never tears one):
//
//   start E     this is the kernel's E-th start
//   recv I      read the module's message that it numbered I (after freeing
//               the inbox, so that a message read again is one never acted on)
//   got n       accepted ClientMsg n; its acknowledgement follows
//   acked n     the module acknowledged KernelMsg n
//   sent E C    handed the module its message C of start E
//
// --dawdle makes the kernel slow where a kill does most harm: while it
// writes a module's inbox, and after copying its own before freeing it.

#include "diagnostics/Event.h"
#include "diagnostics/SharedMem.h"
#include "kernelclient/MsgData.h"
#include "platform/ipc/InboxGuard.h"
#include "platform/ipc/Mutex.h"
#include "platform/shell/CommandLineTool.h"
#include "tools/testkernel/StreamProtocol.h"
#include "utilities/AnsiCodePage.h"
#include "utilities/Compression.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t InboxWaitMs = 100;
constexpr std::uint32_t StreamWaitMs = 10;
constexpr std::uint32_t ClientInboxWaitMs = 2000;
constexpr std::size_t PrintedPayload = 16;
constexpr int DawdleMaxUs = 1000;
constexpr std::size_t ScanChunk = 64 * 1024; // a multiple of stream::RecordSize

QString guidText(const QUuid& guid)
{
    return guid.toString(QUuid::WithBraces).toUpper();
}

// The bytes of a short text as they lie in the record, length byte excepted.
QByteArray shortTextBytes(const TShortText& field)
{
    return QByteArray(reinterpret_cast<const char*>(field.data() + 1), std::min<int>(field[0], ShortTextChars));
}

// A Pascal short string of the system's code page: length byte, at most 255
// characters.
QByteArray shortString(const QString& text)
{
    const QByteArray bytes = ansi::FromUnicode(text).left(255);
    return char(bytes.size()) + bytes;
}

class Kernel {
public:
    explicit Kernel(const QString& name, bool dawdle = false) : m_name(name), m_dawdle(dawdle) { }

    bool open()
    {
        QString error;
        m_active = ipc::Mutex::Open(QStringLiteral("KERNEL_IS_ACTIVE"), &error);
        if (!m_active || m_active->Lock(0) == ipc::Mutex::LockResult::TimedOut) {
            std::fprintf(stderr, "another kernel runs or the mutex failed: %s\n", qPrintable(error));
            return false;
        }
        m_buffer = std::make_unique<TSharedMem>(QStringLiteral("KERNEL_BUFFER"), int(MsgDataSize));
        m_event = TEvent::Create(QStringLiteral("KERNEL_EVENT"), false);
        m_semaphore = ipc::InboxGuard::Open(QStringLiteral("KERNEL_SEMAPHORE"), &error);
        if (!m_semaphore)
            std::fprintf(stderr, "KERNEL_SEMAPHORE: %s\n", qPrintable(error));
        return m_buffer->Buffer() && m_event && m_semaphore;
    }

    // Reads the inbox when a message waits in it or comes within the wait;
    // false otherwise. A message handed over to a kernel that died before
    // reading it is read here.
    bool receive(TMsgData& msg, std::uint32_t waitMs = InboxWaitMs, bool print = true)
    {
        if (!m_semaphore->HandedOver() && !(m_event->Wait(waitMs) && m_semaphore->HandedOver()))
            return false;
        // The header and the payload's first bytes are all this kernel reads.
        std::memcpy(static_cast<void*>(&msg), m_buffer->Buffer(), PayloadOffset + PrintedPayload);
        dawdle();
        m_semaphore->Release();
        if (!print)
            return true;
        const auto shown = std::size_t(std::clamp<std::int32_t>(msg.Data.Size, 0, PrintedPayload));
        const QByteArray data(reinterpret_cast<const char*>(msg.Data.Data), qsizetype(shown));
        std::printf("received %u %s error=%u size=%d compressed=%u name=%s description=%s data=%s\n", msg.Msg,
                    qPrintable(guidText(GuidFromWire(msg.ModuleGUID))), msg.ErrorMsg, msg.Data.Size,
                    unsigned(msg.Data.Compressed), shortTextBytes(msg.Name).toHex().constData(),
                    shortTextBytes(msg.Description).toHex().constData(), data.toHex().constData());
        std::fflush(stdout);
        return true;
    }

    // Writes the message into the module's inbox and hands it over; after
    // the hand-over, before the event, it calls handedOver.
    bool send(const QUuid& client, std::uint32_t code, std::uint32_t errorCode, const void* data, std::size_t size,
              bool compressed, const std::function<void()>& handedOver = {})
    {
        Inbox* inbox = inboxOf(client);
        if (!inbox || !inbox->semaphore->Take(ClientInboxWaitMs)) {
            std::fprintf(stderr, "client inbox %s not reachable\n", qPrintable(guidText(client)));
            return false;
        }
        // Made in place in the module's inbox, which is ours until handed over.
        auto* msg = static_cast<TMsgData*>(inbox->buffer->Buffer());
        ClearHeader(*msg);
        msg->Msg = code;
        msg->ErrorMsg = errorCode;
        msg->ModuleGUID = GuidToWire(client);
        msg->Camera = -1;
        SetShortText(msg->Name, m_name);
        if (compressed) {
            msg->Data.Size = std::int32_t(CompressToBuffer(data, size, msg->Data.Data, MaxPayload));
            msg->Data.Compressed = 1;
        } else {
            size = std::min(size, MaxPayload);
            if (size > 0)
                std::memcpy(msg->Data.Data, data, size);
            msg->Data.Size = std::int32_t(size);
        }
        dawdle(); // the header is written, the payload is not yet cleared
        ClearPayloadFrom(*msg, std::size_t(msg->Data.Size));
        inbox->semaphore->HandOver();
        if (handedOver)
            handedOver();
        inbox->event->Signal();
        return true;
    }

private:
    // The objects of the module last written to, kept open between messages.
    struct Inbox {
        QUuid client;
        std::unique_ptr<ipc::InboxGuard> semaphore;
        std::unique_ptr<TEvent> event;
        std::unique_ptr<TSharedMem> buffer;
    };

    Inbox* inboxOf(const QUuid& client)
    {
        if (m_inbox && m_inbox->client == client)
            return m_inbox.get();
        m_inbox.reset();
        const QString id = guidText(client);
        auto inbox = std::make_unique<Inbox>();
        inbox->client = client;
        inbox->semaphore = ipc::InboxGuard::Open(QStringLiteral("SEMAPHORE_") + id);
        inbox->event = TEvent::Create(QStringLiteral("EVENT_") + id, false);
        inbox->buffer = std::make_unique<TSharedMem>(QStringLiteral("BUFFER_") + id, int(MsgDataSize));
        if (!inbox->semaphore || !inbox->event || !inbox->buffer->Buffer())
            return nullptr;
        m_inbox = std::move(inbox);
        return m_inbox.get();
    }

    // Now and then, so that a kill still falls anywhere else as well.
    void dawdle()
    {
        if (m_dawdle && std::uniform_int_distribution<int>(0, 3)(m_random) == 0)
            ::usleep(useconds_t(std::uniform_int_distribution<int>(0, DawdleMaxUs)(m_random)));
    }

    QString m_name;
    bool m_dawdle;
    std::minstd_rand m_random{std::random_device{}()};
    std::unique_ptr<Inbox> m_inbox;
    std::unique_ptr<ipc::Mutex> m_active;
    std::unique_ptr<TSharedMem> m_buffer;
    std::unique_ptr<TEvent> m_event;
    std::unique_ptr<ipc::InboxGuard> m_semaphore;
};

// The kernel's side of the numbered stream (--stream), resumed from its
// record at every start.
class StreamPlayer {
public:
    explicit StreamPlayer(Kernel& kernel) : m_kernel(kernel) { }
    ~StreamPlayer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool open(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        struct stat st { };
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), std::strerror(errno));
            return false;
        }
        if (st.st_size % off_t(stream::RecordSize) != 0) {
            std::fprintf(stderr, "%s is no stream record\n", qPrintable(path));
            return false;
        }
        // From the end backwards, until the last of each kind was seen: a
        // long record is not read whole at every start.
        bool seenStart = false;
        bool seenGot = false;
        bool seenAcked = false;
        for (off_t end = st.st_size; end > 0 && !(seenStart && seenGot && seenAcked);) {
            const off_t from = std::max<off_t>(0, end - off_t(ScanChunk));
            QByteArray bytes(qsizetype(end - from), '\0');
            bool whole = false;
            if (::pread(m_fd, bytes.data(), std::size_t(bytes.size()), from) != ssize_t(bytes.size())) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return false;
            }
            const QList<stream::Record> records = stream::ParseRecords(bytes, &whole);
            if (!whole) {
                std::fprintf(stderr, "%s is no stream record\n", qPrintable(path));
                return false;
            }
            for (auto r = records.crbegin(); r != records.crend(); ++r) {
                if (!seenStart && stream::Is(*r, "start")) {
                    m_start = r->first;
                    seenStart = true;
                } else if (!seenGot && stream::Is(*r, "got")) {
                    m_lastGot = r->first;
                    seenGot = true;
                } else if (!seenAcked && stream::Is(*r, "acked")) {
                    m_lastAcked = r->first;
                    seenAcked = true;
                }
            }
            end = from;
        }
        ++m_start;
        return record("start", m_start);
    }

    void run()
    {
        auto msg = std::make_unique<TMsgData>();
        for (;;) {
            if (m_kernel.receive(*msg, StreamWaitMs, false))
                handle(*msg);
        }
    }

private:
    void handle(const TMsgData& msg)
    {
        const QUuid sender = GuidFromWire(msg.ModuleGUID);
        stream::Numbers in{};
        if (msg.Data.Size >= std::int32_t(sizeof in))
            std::memcpy(&in, msg.Data.Data, sizeof in);
        switch (msg.Msg) {
        case Lum_Connect:
            m_client = sender;
            send(Lum_Connected, 0);
            send(stream::KernelMsg, m_lastAcked + 1); // again, unless it was acknowledged
            break;
        case stream::ClientMsg:
            record("recv", in.sent);
            m_client = sender;
            if (in.number == m_lastGot + 1) {
                record("got", in.number);
                m_lastGot = in.number;
            } else if (in.number > m_lastGot) {
                record("gap", in.number, m_lastGot);
                break;
            }
            send(stream::ClientAck, in.number); // also again, for a message sent again
            break;
        case stream::KernelAck:
            record("recv", in.sent);
            m_client = sender;
            if (in.number == m_lastAcked + 1) {
                record("acked", in.number);
                m_lastAcked = in.number;
                send(stream::KernelMsg, m_lastAcked + 1);
            } else if (in.number > m_lastAcked) {
                record("wrong", in.number, m_lastAcked);
            }
            break;
        default:
            break;
        }
    }

    void send(std::uint32_t code, std::uint32_t number)
    {
        const stream::Numbers out{number, m_start, ++m_sent};
        if (!m_kernel.send(m_client, code, Lum_NoError, &out, sizeof out, false,
                           [&] { record("sent", out.start, out.sent); }))
            --m_sent; // never written: the inbox was not ours
    }

    bool record(const char* kind, std::uint32_t first, std::uint32_t second = 0)
    {
        const QByteArray line = stream::FormatRecord(kind, first, second);
        return ::write(m_fd, line.constData(), std::size_t(line.size())) == ssize_t(line.size());
    }

    Kernel& m_kernel;
    int m_fd = -1;
    QUuid m_client;
    std::uint32_t m_start = 0;
    std::uint32_t m_sent = 0;
    std::uint32_t m_lastGot = 0;
    std::uint32_t m_lastAcked = 0;
};

bool runCommand(Kernel& kernel, const QUuid& client, const QStringList& words)
{
    const QString verb = words.value(0);
    if (verb == QLatin1String("data")) {
        std::vector<std::uint8_t> bytes(words.value(2).toUInt());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i);
        return kernel.send(client, words.value(1).toUInt(), Lum_NoError, bytes.data(), bytes.size(),
                           words.value(3) == QLatin1String("compressed"));
    }
    if (verb == QLatin1String("warning") || verb == QLatin1String("fatal")) {
        const QByteArray text = shortString(words.mid(1).join(u' '));
        return verb == QLatin1String("warning") ?
            kernel.send(client, Lum_Warning, Lum_NoError, text.constData(), text.size(), false) :
            kernel.send(client, Lum_Error, Lum_FatalError, text.constData(), text.size(), false);
    }
    if (verb == QLatin1String("error"))
        return kernel.send(client, Lum_Error, words.value(1).toUInt(), nullptr, 0, false);
    if (verb == QLatin1String("message"))
        return kernel.send(client, words.value(1).toUInt(), Lum_NoError, nullptr, 0, false);
    if (verb == QLatin1String("ping"))
        return kernel.send(client, Lum_Ping, Lum_NoError, nullptr, 0, false);
    if (verb == QLatin1String("disconnect"))
        return kernel.send(client, Lum_Disconnected, Lum_NoError, nullptr, 0, false);
    if (verb == QLatin1String("sleep")) {
        QThread::msleep(words.value(1).toULong());
        return true;
    }
    std::fprintf(stderr, "unknown command: %s\n", qPrintable(words.join(u' ')));
    return false;
}

} // namespace

namespace {

constexpr const char* Program = "focimo-testkernel";

constexpr const char* HelpText = "Usage: focimo-testkernel [--refuse-version TEXT] [--name TEXT] [--answer-ping CODE]\n"
                                 "                         [--script FILE] [--stream RECORD] [--dawdle]\n"
                                 "       focimo-testkernel --help | --version\n"
                                 "\n"
                                 "A stand-in for the suite's kernel process, for tests and trials of the\n"
                                 "kernel client: it holds the kernel's named objects, accepts modules (or\n"
                                 "refuses those of --refuse-version), answers pings and, once a module is\n"
                                 "connected, plays the commands of the --script file. Every message it reads\n"
                                 "is printed on standard output, after a line \"ready\". It runs until it is\n"
                                 "stopped: Ctrl+C, or a signal such as kill's TERM.\n"
                                 "\n"
                                 "  --refuse-version TEXT  refuse the modules, with TEXT as the reason\n"
                                 "  --name TEXT            the name its messages carry (KERNEL)\n"
                                 "  --answer-ping CODE     answer each ping with an empty message CODE\n"
                                 "  --script FILE          commands, one a line: data CODE SIZE [compressed],\n"
                                 "                         warning TEXT, fatal TEXT, error CODE, message CODE,\n"
                                 "                         ping, disconnect, sleep MS\n"
                                 "  --stream RECORD        a numbered two-way stream, made to be killed and\n"
                                 "                         started again on the same RECORD file\n"
                                 "  --dawdle               with --stream: slow where a kill does most harm\n"
                                 "\n"
                                 "Exit status: 1 when the kernel's objects cannot be had (another kernel\n"
                                 "runs); 2 wrong usage.\n";

} // namespace

int main(int argc, char** argv)
{
    shell::GuardStandardStreams();
    QCoreApplication app(argc, argv);
    QString refusal;
    QString name = QStringLiteral("KERNEL");
    QString streamRecord;
    bool dawdle = false;
    QStringList script;
    std::uint32_t pingAnswer = 0;
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(HelpText, stdout);
        return shell::FinishStandardOutput(Program, 0);
    }
    if (args == QStringList{"--version"})
        return shell::PrintVersion(Program);
    // Started by hand: what it is, and how it ends. Standard output stays the
    // tests' ("ready", then what it reads).
    if (args.isEmpty())
        std::fputs("focimo-testkernel: a stand-in kernel for tests; it waits for modules and prints\n"
                   "focimo-testkernel: what they send. Stop it with Ctrl+C. --help tells more.\n",
                   stderr);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--refuse-version") && i + 1 < args.size()) {
            refusal = args[++i];
        } else if (args[i] == QLatin1String("--name") && i + 1 < args.size()) {
            name = args[++i];
        } else if (args[i] == QLatin1String("--answer-ping") && i + 1 < args.size()) {
            bool ok = false;
            pingAnswer = args[++i].toUInt(&ok);
            if (!ok || pingAnswer == 0)
                return shell::WrongUsage(Program, QStringLiteral("--answer-ping wants a message code"));
        } else if (args[i] == QLatin1String("--stream") && i + 1 < args.size()) {
            streamRecord = args[++i];
        } else if (args[i] == QLatin1String("--dawdle")) {
            dawdle = true;
        } else if (args[i] == QLatin1String("--script") && i + 1 < args.size()) {
            QFile file(args[++i]);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                std::fprintf(stderr, "focimo-testkernel: cannot read %s: %s\n", qPrintable(file.fileName()),
                             qPrintable(file.errorString()));
                return 1;
            }
            script = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        } else {
            static const QStringList withValue = {"--refuse-version", "--name", "--answer-ping", "--script",
                                                  "--stream"};
            return shell::WrongUsage(Program,
                                     withValue.contains(args[i]) ? QStringLiteral("%1 needs a value").arg(args[i]) :
                                                                   QStringLiteral("unknown argument %1").arg(args[i]));
        }
    }

    Kernel kernel(name, dawdle);
    if (!kernel.open())
        return 1;
    if (!streamRecord.isEmpty()) {
        StreamPlayer player(kernel);
        if (!player.open(streamRecord))
            return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        player.run(); // until killed
        return 0;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    auto msg = std::make_unique<TMsgData>();
    QUuid client;
    for (;;) {
        if (kernel.receive(*msg)) {
            const QUuid sender = GuidFromWire(msg->ModuleGUID);
            switch (msg->Msg) {
            case Lum_Connect:
                if (!refusal.isEmpty()) {
                    const QByteArray text = ansi::FromUnicode(refusal);
                    kernel.send(sender, Lum_Error, Lum_VersionError, text.constData(), text.size(), false);
                    break;
                }
                client = sender;
                kernel.send(client, Lum_Connected, Lum_NoError, nullptr, 0, false);
                break;
            case Lum_Disconnect:
                if (sender == client)
                    client = QUuid();
                break;
            case Lum_Ping:
                if (pingAnswer != 0 && sender == client)
                    kernel.send(client, pingAnswer, Lum_NoError, nullptr, 0, false);
                break;
            default:
                break;
            }
        }
        if (!client.isNull() && !script.isEmpty()) {
            const QString line = script.takeFirst().trimmed();
            if (!line.isEmpty() && !line.startsWith(u'#'))
                runCommand(kernel, client, line.split(u' ', Qt::SkipEmptyParts));
        }
    }
}
