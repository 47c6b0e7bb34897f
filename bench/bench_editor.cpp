// The translation editor's trees: filling them for a window of 2,000
// components, and a search over 20 such windows.
#include "bench/BenchMain.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Panel.h"
#include "translation/LumTranslatorForm.h"

#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int Windows = 20;
constexpr int ComponentsPerWindow = 2000;

// Builds a form of ComponentsPerWindow children that cycle by i % 5 through label, button, check
// box, panel and combo box; for example, i = 1995 gives 0, a label captioned "Caption 1995 of n".
// The form owns every child as its Qt parent.
std::unique_ptr<TForm> makeWindow(int n)
{
    auto form = std::make_unique<TForm>();
    form->setObjectName(QStringLiteral("BenchWindow%1").arg(n));
    for (int i = 0; i < ComponentsPerWindow; ++i) {
        QWidget* w = nullptr;
        switch (i % 5) {
        case 0:
            w = new TLabel(form.get());
            static_cast<TLabel*>(w)->setText(QStringLiteral("Caption %1 of %2").arg(i).arg(n));
            break;
        case 1:
            w = new TButton(form.get());
            static_cast<TButton*>(w)->setText(QStringLiteral("Button %1").arg(i));
            break;
        case 2:
            w = new TCheckBox(form.get());
            break;
        case 3:
            w = new TPanel(form.get());
            break;
        default: {
            auto* combo = new TComboBox(form.get());
            combo->SetItems({"alpha", "beta", "gamma", "delta", "epsilon"});
            w = combo;
        }
        }
        // Names follow the index, so each child's name is unique within its form.
        w->setObjectName(QStringLiteral("Comp%1").arg(i));
    }
    return form;
}

struct Fixture {
    std::vector<std::unique_ptr<TForm>> windows;
    std::unique_ptr<TLumTranslatorForm> editor = std::make_unique<TLumTranslatorForm>();
};

std::unique_ptr<Fixture> g_fixture;

// Builds all Windows forms on first use, and hands their freeing to AtShutdown so that the widgets
// die while the application object still lives.
Fixture& fixture()
{
    if (!g_fixture) {
        g_fixture = std::make_unique<Fixture>();
        for (int n = 0; n < Windows; ++n)
            g_fixture->windows.push_back(makeWindow(n));
        benchsupport::AtShutdown([] { g_fixture.reset(); });
    }
    return *g_fixture;
}

void BM_FillTrees2000Components(benchmark::State& state)
{
    Fixture& fx = fixture();
    // Fills from the first window only, so the time covers its 2,000 components.
    for (auto _ : state)
        fx.editor->FindAllControls(fx.windows.front().get());
    // Read once after the loop, from the last fill's tree.
    state.counters["nodes"] = double(fx.editor->Objekte->topLevelItemCount());
}
BENCHMARK(BM_FillTrees2000Components)->Unit(benchmark::kMillisecond);

void BM_Search20Windows(benchmark::State& state)
{
    Fixture& fx = fixture();
    for (auto _ : state)
        fx.editor->Search(QStringLiteral("CAPTION 1995"));
    // Counts the children of the search tree's first top-level item after the last search.
    state.counters["found"] = double(fx.editor->SuchTree->topLevelItem(0)->childCount());
}
BENCHMARK(BM_Search20Windows)->Unit(benchmark::kMillisecond);

} // namespace
