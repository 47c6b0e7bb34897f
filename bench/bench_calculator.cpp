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
#include <algorithm>
#include <benchmark/benchmark.h>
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

// From starting the process to its word that the first window is shown, in
// seconds; the process's exit is not part of the time. Negative on failure.
double startAndShow(const QString& program)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(program);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FOCIMO_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(path, {});
    bool shown = false;
    while (!shown && p.waitForReadyRead(30000))
        shown = p.readAllStandardOutput().contains("shown");
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!shown || !p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    return seconds;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The program and a bare Qt window, started in turns so that both meet the
// same machine; the counters give both medians and their ratio.
void BM_StartToFirstWindow(benchmark::State& state)
{
    std::vector<double> focimo, bare;
    for (auto _ : state) {
        const double b = startAndShow(QStringLiteral("bench_bare_window"));
        const double f = startAndShow(QStringLiteral("focimo"));
        if (b < 0 || f < 0) {
            state.SkipWithError("program did not start and leave");
            return;
        }
        bare.push_back(b);
        focimo.push_back(f);
        state.SetIterationTime(f);
    }
    state.counters["focimo_ms"] = median(focimo) * 1e3;
    state.counters["bare_ms"] = median(bare) * 1e3;
    state.counters["ratio"] = median(focimo) / median(bare);
}
BENCHMARK(BM_StartToFirstWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

} // namespace
