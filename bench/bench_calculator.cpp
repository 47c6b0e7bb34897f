// One recalculation after an input change, and the program's start to its
// first shown window against a bare Qt window.
#include "bench/BenchMain.h"
#include "calculator/VodiDivovavezoForm.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/SpinEdit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

TVodiDivovavezoForm* shownForm()
{
    static TVodiDivovavezoForm* form = [] {
        auto* f = new TVodiDivovavezoForm;
        f->show();
        f->ComboBoxChipsize->SetItemIndex(f->ComboBoxChipsize->findText(QStringLiteral("1/3\"")));
        f->ComboBoxRes->SetItemIndex(9);
        return f;
    }();
    return form;
}

// Typing into the distance field: every change runs one full Calculate
// (model, labels, bars, enabled states).
void BM_CalculateAfterDistanceChange(benchmark::State& state)
{
    TVodiDivovavezoForm* form = shownForm();
    int d = 1;
    for (auto _ : state) {
        d = d % 999 + 1;
        form->SpinEditDistance->SetText(QString::number(d));
    }
}
BENCHMARK(BM_CalculateAfterDistanceChange)->Unit(benchmark::kMicrosecond);

// Where the programs are started: as users run them, on an X display (the
// given one, or a server of this benchmark's own) as a normal user (as root:
// as "nobody", in a home of its own that lasts for the whole run, so that
// every start after the first finds its settings as a user's would). Without
// X the offscreen platform, so that a short run still works anywhere.
struct StartPlace {
    QProcessEnvironment env;
    QString label;
    uid_t uid = 0;
    gid_t gid = 0;
    bool asOtherUser = false;
    std::unique_ptr<QProcess> server;
    std::unique_ptr<QTemporaryDir> home;

    // An X server of our own, reachable by any local user; its display
    // number, or an empty text when there is none.
    QString startServer()
    {
        server = std::make_unique<QProcess>();
        server->setProcessChannelMode(QProcess::SeparateChannels);
        // Its warnings would fill a pipe nobody reads.
        server->setStandardErrorFile(QProcess::nullDevice());
        server->start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-ac")});
        QByteArray number;
        while (!number.contains('\n') && server->waitForReadyRead(10000))
            number += server->readAllStandardOutput();
        if (number.trimmed().isEmpty()) {
            server->kill();
            server->waitForFinished(5000);
            server.reset();
            return QString();
        }
        return QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }

    // Root runs the programs as "nobody" where that user can reach them.
    bool becomeNobody(const QString& folder)
    {
        const passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody)
            return false;
        home = std::make_unique<QTemporaryDir>();
        const QByteArray path = QFile::encodeName(home->path());
        const QByteArray runtime = path + "/runtime";
        if (!home->isValid() || ::mkdir(runtime.constData(), 0700) != 0
            || ::chown(path.constData(), nobody->pw_uid, nobody->pw_gid) != 0
            || ::chown(runtime.constData(), nobody->pw_uid, nobody->pw_gid) != 0)
            return false;
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        // The programs' folder must be open to others.
        QProcess probe;
        configure(probe);
        probe.start(QStringLiteral("/bin/test"), {QStringLiteral("-x"), folder + QStringLiteral("/focimo")});
        asOtherUser = true;
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
            asOtherUser = false;
            return false;
        }
        env.insert(QStringLiteral("HOME"), home->path());
        env.insert(QStringLiteral("USER"), QStringLiteral("nobody"));
        env.insert(QStringLiteral("LOGNAME"), QStringLiteral("nobody"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromLocal8Bit(runtime));
        return true;
    }

    void configure(QProcess& p) const
    {
        p.setProcessEnvironment(env);
        if (!asOtherUser)
            return;
        const uid_t u = uid;
        const gid_t g = gid;
        p.setChildProcessModifier([u, g] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(g) != 0 || ::setuid(u) != 0)
                ::_exit(127);
        });
    }

    StartPlace()
    {
        const QString folder = QCoreApplication::applicationDirPath();
        // The user's desktop: language, path; nothing of root's own.
        const QProcessEnvironment mine = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"PATH", "LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "TZ"}) {
            const QString key = QString::fromLatin1(name);
            if (mine.contains(key))
                env.insert(key, mine.value(key));
        }
        env.insert(QStringLiteral("FOCIMO_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
        const bool root = ::geteuid() == 0;
        QString display = mine.value(QStringLiteral("DISPLAY"));
        QString where = QStringLiteral("X display ") + display;
        // Root's display may keep others out; a server of our own lets them in.
        if (display.isEmpty() || root) {
            display = startServer();
            where = QStringLiteral("own Xvfb ") + display;
        }
        if (display.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            where = QStringLiteral("offscreen (no X)");
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), display);
            if (!root && mine.contains(QStringLiteral("XAUTHORITY")) && !server)
                env.insert(QStringLiteral("XAUTHORITY"), mine.value(QStringLiteral("XAUTHORITY")));
        }
        if (!root) {
            for (const char* name : {"HOME", "USER", "LOGNAME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                     "XDG_CACHE_HOME", "FOCIMO_SETTINGS_DIR"}) {
                const QString key = QString::fromLatin1(name);
                if (mine.contains(key))
                    env.insert(key, mine.value(key));
            }
            label = where + QStringLiteral(", as this user");
        } else if (becomeNobody(folder)) {
            label = where + QStringLiteral(", as nobody");
        } else {
            env.insert(QStringLiteral("HOME"), QDir::homePath());
            label = where + QStringLiteral(", as root (nobody cannot reach the programs)");
        }
    }

    ~StartPlace()
    {
        if (server) {
            server->terminate();
            if (!server->waitForFinished(5000))
                server->kill();
            server->waitForFinished(5000);
        }
    }
};

struct Start {
    double seconds = -1; // on the clock; negative on failure
    double cpuSeconds = 0; // the processor time the program used for it
};

// From starting the process to its word that the first window's first frame
// is on the display; the process's exit is not part of the time.
Start startAndShow(const QString& program)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(program);
    QProcess p;
    benchsupport::Shared<StartPlace>().configure(p);
    QElapsedTimer clock;
    clock.start();
    p.start(path, {});
    QByteArray out;
    while (!out.contains("shown\n") && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    Start start;
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!out.contains("shown\n") || !p.waitForFinished(30000) || p.exitCode() != 0)
        return start;
    start.seconds = seconds;
    const qsizetype cpu = out.indexOf("cpu ");
    if (cpu >= 0)
        start.cpuSeconds = out.mid(cpu + 4, out.indexOf('\n', cpu) - cpu - 4).toLongLong() / 1e9;
    return start;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The program and its floor, a bare Qt window, started in turns so that
// both meet the same machine; the counters give both medians and their
// ratio, the label where and as whom they ran. Each iteration is one start
// of each: figures want a few hundred (--benchmark_min_time=5), a smoke run
// one. On a machine others use, `chrt -f 10` in front gives the runs a quiet
// host's scheduling (the clock's ratio otherwise tends to the processor's).
void BM_StartToFirstWindow(benchmark::State& state)
{
    std::vector<double> focimo, bare, focimoCpu, bareCpu;
    // The first start of each fills the caches (and a fresh home's
    // settings); it is not counted.
    if (startAndShow(QStringLiteral("bench_bare_window")).seconds < 0
        || startAndShow(QStringLiteral("focimo")).seconds < 0) {
        state.SkipWithError("program did not start and leave");
        return;
    }
    for (auto _ : state) {
        const Start b = startAndShow(QStringLiteral("bench_bare_window"));
        const Start f = startAndShow(QStringLiteral("focimo"));
        if (b.seconds < 0 || f.seconds < 0) {
            state.SkipWithError("program did not start and leave");
            return;
        }
        bare.push_back(b.seconds);
        focimo.push_back(f.seconds);
        bareCpu.push_back(b.cpuSeconds);
        focimoCpu.push_back(f.cpuSeconds);
        state.SetIterationTime(f.seconds);
    }
    state.SetLabel(benchsupport::Shared<StartPlace>().label.toStdString());
    state.counters["focimo_ms"] = median(focimo) * 1e3;
    state.counters["bare_ms"] = median(bare) * 1e3;
    state.counters["ratio"] = median(focimo) / median(bare);
    // Processor time up to the first frame, which a busy machine moves less.
    state.counters["focimo_cpu_ms"] = median(focimoCpu) * 1e3;
    state.counters["bare_cpu_ms"] = median(bareCpu) * 1e3;
    state.counters["cpu_ratio"] = median(focimoCpu) / std::max(median(bareCpu), 1e-9);
}
BENCHMARK(BM_StartToFirstWindow)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
