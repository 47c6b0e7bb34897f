// Applying a large language file to open windows, and merge-saving pending
// rows into it.
//
// The file has 100,000 lines: entries for 20 open windows of 100 components
// each (every component three times, as a file edited over the years),
// entries of other programs, of windows that are not open, of missing and
// read-only components, and lines that are no entries at all.
#include "bench/BenchMain.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Panel.h"
#include "translation/LanguageDatabase.h"
#include "translation/LanguageFile.h"
#include "translation/LumTranslator.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// Twenty window classes: a window matches entries by its class name.
class TBenchForm0 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm1 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm2 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm3 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm4 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm5 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm6 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm7 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm8 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm9 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm10 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm11 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm12 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm13 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm14 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm15 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm16 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm17 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm18 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TBenchForm19 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};

namespace {

constexpr int kForms = 20;
constexpr int kComponents = 100;
// The file holds 3 × 20 × 100 = 6,000 entry lines; the other 94,000 of kLines are noise.
constexpr int kLines = 100000;
// Every entry and the translator use this ident; the noise's "<OTHER>" lines carry another one.
const QString kIdent = QStringLiteral("<FOCIMO>");

// Holds the temporary directory with the language file, the shown forms and the file's path;
// freeing it closes the forms and deletes the directory.
struct Fixture {
    QTemporaryDir dir;
    // Held as TForm so all twenty classes share one vector.
    std::vector<std::unique_ptr<TForm>> forms;
    QString file;
};

template<typename Form>
std::unique_ptr<TForm> makeForm(int n)
{
    auto form = std::make_unique<Form>();
    form->setObjectName(QStringLiteral("BenchForm%1").arg(n));
    for (int i = 0; i < kComponents; ++i) {
        QWidget* w = nullptr;
        // The kind follows i % 5 in the same order as className, so each entry names a component's
        // real class: Comp7 gives 7 % 5 = 2, a TCheckBox.
        switch (i % 5) {
        case 0:
            w = new TLabel(form.get());
            break;
        case 1:
            w = new TButton(form.get());
            break;
        case 2:
            w = new TCheckBox(form.get());
            break;
        case 3:
            w = new TPanel(form.get());
            break;
        default: {
            auto* combo = new TComboBox(form.get());
            // Combo boxes (i % 5 == 4) are the components whose entries carry a list instead of a
            // caption and hint.
            combo->SetItems({"a", "b", "c", "d", "e"});
            w = combo;
        }
        }
        w->setObjectName(QStringLiteral("Comp%1").arg(i));
        // Ten per row, 60 apart and 30 down: Comp37 sits at (10 + 7·60, 10 + 3·30) = (430, 100);
        // the last column ends at 605 and the last row at 305, inside the 620 x 320 form.
        w->setGeometry(10 + (i % 10) * 60, 10 + (i / 10) * 30, 55, 25);
    }
    form->resize(620, 320);
    form->show();
    return form;
}

QString className(int i)
{
    static const char* const names[] = {"TLabel", "TButton", "TCheckBox", "TPanel", "TComboBox"};
    return QString::fromLatin1(names[i % 5]);
}

QString entry(const QString& ident, const QString& form, int i, int version)
{
    const bool list = i % 5 == 4;
    return QStringLiteral("%1|%2|%3|Comp%4|%5|%6|%7|1|")
        .arg(ident, form, className(i), QString::number(i),
             list ? QString() : QStringLiteral("Caption %1 v%2").arg(i).arg(version),
             list ? QString() : QStringLiteral("Hint %1").arg(i),
             list ? QStringLiteral("A%1;B;C;D;E;F;").arg(version) : QString());
}

// Built on first use, freed after the benchmarks while the application
// still lives.
std::unique_ptr<Fixture> g_fixture;

Fixture& fixture()
{
    if (!g_fixture) {
        g_fixture = std::make_unique<Fixture>();
        // Registered as soon as the fixture exists, so even a partly built fixture is freed at
        // shutdown.
        benchsupport::AtShutdown([] { g_fixture.reset(); });
        Fixture* fx = g_fixture.get();
        fx->forms.push_back(makeForm<TBenchForm0>(0));
        fx->forms.push_back(makeForm<TBenchForm1>(1));
        fx->forms.push_back(makeForm<TBenchForm2>(2));
        fx->forms.push_back(makeForm<TBenchForm3>(3));
        fx->forms.push_back(makeForm<TBenchForm4>(4));
        fx->forms.push_back(makeForm<TBenchForm5>(5));
        fx->forms.push_back(makeForm<TBenchForm6>(6));
        fx->forms.push_back(makeForm<TBenchForm7>(7));
        fx->forms.push_back(makeForm<TBenchForm8>(8));
        fx->forms.push_back(makeForm<TBenchForm9>(9));
        fx->forms.push_back(makeForm<TBenchForm10>(10));
        fx->forms.push_back(makeForm<TBenchForm11>(11));
        fx->forms.push_back(makeForm<TBenchForm12>(12));
        fx->forms.push_back(makeForm<TBenchForm13>(13));
        fx->forms.push_back(makeForm<TBenchForm14>(14));
        fx->forms.push_back(makeForm<TBenchForm15>(15));
        fx->forms.push_back(makeForm<TBenchForm16>(16));
        fx->forms.push_back(makeForm<TBenchForm17>(17));
        fx->forms.push_back(makeForm<TBenchForm18>(18));
        fx->forms.push_back(makeForm<TBenchForm19>(19));
        // Lets the twenty shown forms handle their pending events before any benchmark is timed.
        QApplication::processEvents();

        QStringList entries;
        // The version loop is outermost, so all of version 0 comes before version 1 and each
        // component's version 2 line is its last.
        for (int version = 0; version < 3; ++version)
            for (int f = 0; f < kForms; ++f)
                for (int i = 0; i < kComponents; ++i)
                    entries << entry(kIdent, QStringLiteral("BenchForm%1").arg(f), i, version);
        QStringList noise;
        QRandomGenerator rng(42);
        // Noise fills the file to exactly kLines lines, 94,000 here.
        while (entries.size() + noise.size() < kLines) {
            // f runs 0 to 59 and i runs 0 to 199, so noise can name forms beyond the twenty and
            // components beyond Comp99.
            const int f = rng.bounded(kForms * 3);
            const int i = rng.bounded(kComponents * 2);
            switch (rng.bounded(5)) {
            case 0:
                noise << entry(QStringLiteral("<OTHER>"), QStringLiteral("BenchForm%1").arg(f % kForms),
                               i % kComponents, 0);
                break;
            case 1:
                noise << entry(kIdent, QStringLiteral("ClosedForm%1").arg(f), i, 0);
                break;
            case 2:
                // Comp100 to Comp299 exist on no form.
                noise << entry(kIdent, QStringLiteral("BenchForm%1").arg(f % kForms), kComponents + i, 0);
                break;
            case 3:
                // Components named with "_ro", which no form has.
                noise << QStringLiteral("%1|BenchForm%2|TLabel|Comp%3_ro|x|||1|").arg(kIdent).arg(f % kForms).arg(i);
                break;
            default:
                // Odd i gives an empty line, even i a remark.
                noise << (i % 2 ? QString() : QStringLiteral("; a remark without separators"));
            }
        }
        // The entries keep their order (the last version wins), with the
        // noise spread evenly between them.
        std::vector<QString> mixed;
        mixed.reserve(kLines);
        // 94,000 / 6,000 ≈ 15.67 noise lines per entry: entry 0 follows noise 0 to 14, entry 1
        // follows 15 to 30, since (e + 1) · step is rounded down.
        const double step = double(noise.size()) / entries.size();
        qsizetype n = 0;
        for (qsizetype e = 0; e < entries.size(); ++e) {
            for (; n < qsizetype((e + 1) * step); ++n)
                mixed.push_back(noise[n]);
            mixed.push_back(entries[e]);
        }
        // Any noise left over by that rounding goes after the last entry.
        for (; n < noise.size(); ++n)
            mixed.push_back(noise[n]);
        TLdbText text;
        text.Lines = QStringList(mixed.begin(), mixed.end());
        fx->file = fx->dir.filePath(QStringLiteral("bench.ldb"));
        WriteLdbFile(fx->file, text);
    }
    return *g_fixture;
}

void BM_ApplyLanguageFile(benchmark::State& state)
{
    Fixture& fx = fixture();
    // Made on the first form and given kIdent, the ident the entries were written with.
    TLumTranslator translator(fx.forms.front().get());
    translator.SetProgramIdent(kIdent);
    // Each iteration sets the same language file again.
    for (auto _ : state)
        translator.SetLanguage(fx.file);
    // A fixed counter: the file's size in lines.
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_ApplyLanguageFile)->Unit(benchmark::kMillisecond)->MinTime(benchsupport::MinTime(2.0));

QList<TLangRow> pendingRows()
{
    QList<TLangRow> rows;
    QRandomGenerator rng(1);
    // Seed 1 makes the same 1,000 rows each run. Odd r names Comp0 to Comp99 of a random open
    // form; even r names Comp(300 + r), e.g. r = 4 gives Comp304, a TComboBox. The file's lines
    // stop at Comp299. Only the caption is set.
    for (int r = 0; r < 1000; ++r) {
        TLangRow row;
        // Half of the rows replace existing entries, half are new.
        const int i = r % 2 ? rng.bounded(kComponents) : kComponents * 3 + r;
        row.FormID = QStringLiteral("BenchForm%1").arg(rng.bounded(kForms));
        row.Class = className(i);
        row.ID = QStringLiteral("Comp%1").arg(i);
        row.Caption = QStringLiteral("Saved %1").arg(r);
        rows << row;
    }
    return rows;
}

void BM_MergeSave1000Rows(benchmark::State& state)
{
    Fixture& fx = fixture();
    const QString target = fx.dir.filePath(QStringLiteral("save.ldb"));
    const QList<TLangRow> rows = pendingRows();
    for (auto _ : state) {
        // QFile::copy does not overwrite an existing file, so the old copy is removed first. With
        // timing paused, every save merges into the same 100,000-line file, not into the previous
        // iteration's result.
        state.PauseTiming();
        QFile::remove(target);
        QFile::copy(fx.file, target);
        state.ResumeTiming();
        SaveEntries(target, rows, kIdent);
    }
}
BENCHMARK(BM_MergeSave1000Rows)->Unit(benchmark::kMillisecond)->MinTime(benchsupport::MinTime(2.0));

// The parts of a save: reading and decoding, merging, encoding.
void BM_SaveParts(benchmark::State& state)
{
    Fixture& fx = fixture();
    const QList<TLangRow> rows = pendingRows();
    // Read once, outside the loop, for the merge and encode cases.
    TLdbText text;
    ReadLdbFile(fx.file, text);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: {
            TLdbText read;
            ReadLdbFile(fx.file, read);
            benchmark::DoNotOptimize(read.Lines.size());
            break;
        }
        case 1: {
            state.PauseTiming();
            // detach makes a deep copy while timing is paused, so the merge's first write does not
            // pay for copy-on-write.
            QStringList lines = text.Lines;
            lines.detach();
            state.ResumeTiming();
            MergeEntries(lines, rows, kIdent);
            break;
        }
        default:
            benchmark::DoNotOptimize(EncodeLdbText(text).size());
        }
    }
}
// Arg 0 times reading, Arg 1 merging, Arg 2 encoding.
BENCHMARK(BM_SaveParts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

#include "bench_translation.moc"
