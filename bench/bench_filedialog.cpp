// The suite's own file window listing a big folder: 10,000 files, of which a
// two-pattern mask ("*.ldb;*.txt") lists 7,000, each with its icon. Timed
// from selecting the folder until the list holds every matching row (the
// list is filled synchronously), and once more including the first painting
// of the list.
#include "bench/BenchMain.h"
#include "filedialog/LumFileDialogForm.h"
#include "platform/vcl/VirtualStringTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int FileCount = 10000;
constexpr int Matching = 7000;

struct Fixture {
    QTemporaryDir dir;
    QString folder;
    QString other;
    std::unique_ptr<TLumFileDialogForm> form;

    Fixture()
    {
        folder = dir.filePath(QStringLiteral("big"));
        other = dir.filePath(QStringLiteral("small"));
        QDir().mkpath(folder);
        QDir().mkpath(other);
        for (int i = 0; i < FileCount; ++i) {
            const char* ext = i % 10 < 4 ? "ldb" : i % 10 < 7 ? "txt" : "dat";
            QFile f(QStringLiteral("%1/file%2.%3").arg(folder).arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(ext)));
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray(i % 3000, 'x'));
        }
        form = std::make_unique<TLumFileDialogForm>();
        form->m_strFilter = QStringLiteral("Language and text|*.ldb;*.txt");
        form->m_strInitalDir = other;
        form->show();
    }
};

Fixture& fixture()
{
    return benchsupport::Shared<Fixture>();
}

bool complete(const TLumFileDialogForm& form)
{
    if (form.VTFiles->topLevelItemCount() != Matching)
        return false;
    for (int i = 0; i < Matching; i += 97) {
        if (form.VTFilesGetImageIndex(form.VTFiles->topLevelItem(i)) < 0)
            return false;
    }
    return true;
}

void runFill(benchmark::State& state, bool paint)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.form->SelectFolder(f.other);
        state.ResumeTiming();
        f.form->SelectFolder(f.folder);
        if (paint)
            f.form->VTFiles->viewport()->repaint();
        state.PauseTiming();
        if (!complete(*f.form))
            state.SkipWithError("the list is not complete");
        state.ResumeTiming();
    }
    state.counters["rows"] = f.form->VTFiles->topLevelItemCount();
}

void BM_FileListFill(benchmark::State& state)
{
    runFill(state, false);
}

void BM_FileListFillAndPaint(benchmark::State& state)
{
    runFill(state, true);
}

} // namespace

BENCHMARK(BM_FileListFill)->Unit(benchmark::kMillisecond)->MinTime(benchsupport::MinTime(2.0));
BENCHMARK(BM_FileListFillAndPaint)->Unit(benchmark::kMillisecond)->MinTime(benchsupport::MinTime(2.0));
