// One recalculation after an input change, and the program's start to its
// first shown window against a bare Qt window.
#include "calculator/VodiDivovavezoForm.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/SpinEdit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>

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

// From starting the process to its word that the first window is shown;
// the process's exit is not part of the time.
void startAndShow(benchmark::State& state, const QString& program)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(program);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FOCIMO_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer clock;
        clock.start();
        p.start(path, {});
        bool shown = false;
        while (!shown && p.waitForReadyRead(30000))
            shown = p.readAllStandardOutput().contains("shown");
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!shown || !p.waitForFinished(30000) || p.exitCode() != 0) {
            state.SkipWithError("program did not start and leave");
            break;
        }
    }
}

void BM_StartToFirstWindow_Focimo(benchmark::State& state)
{
    startAndShow(state, QStringLiteral("focimo"));
}
BENCHMARK(BM_StartToFirstWindow_Focimo)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

void BM_StartToFirstWindow_BareQt(benchmark::State& state)
{
    startAndShow(state, QStringLiteral("bench_bare_window"));
}
BENCHMARK(BM_StartToFirstWindow_BareQt)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
