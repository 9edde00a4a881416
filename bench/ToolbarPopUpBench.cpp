#include "Shared/UIComponents/FontPickers.h"

#include <QApplication>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QMenu>
#include <benchmark/benchmark.h>

// The font-family pop-up over every family installed here, each item in its own face, built and
// then opened once so its menu is made and drawn; Qt's own font combo box, built and opened the
// same way, is the reference.
namespace {

void BM_SystemFontPickerBuildAndOpen(benchmark::State &state)
{
    QString selected = QStringLiteral("DejaVu Sans");
    for (auto _ : state) {
        SystemFontPicker picker({ToolbarBinding<QString>::to(selected)});
        picker.show();
        picker.button()->showMenu();
        QApplication::processEvents();
        if (QMenu *menu = picker.button()->openMenu())
            menu->close();
        benchmark::DoNotOptimize(picker.button()->numberOfItems());
    }
    state.counters["families"] = double(QFontDatabase::families().size());
}
BENCHMARK(BM_SystemFontPickerBuildAndOpen)->Unit(benchmark::kMillisecond);

void BM_SystemFontPickerBuild(benchmark::State &state)
{
    QString selected = QStringLiteral("DejaVu Sans");
    for (auto _ : state) {
        SystemFontPicker picker({ToolbarBinding<QString>::to(selected)});
        benchmark::DoNotOptimize(picker.button()->numberOfItems());
    }
}
BENCHMARK(BM_SystemFontPickerBuild)->Unit(benchmark::kMillisecond);

void BM_QtFontComboBoxBuildAndOpen(benchmark::State &state)
{
    for (auto _ : state) {
        QFontComboBox combo;
        combo.setCurrentFont(QFont(QStringLiteral("DejaVu Sans")));
        combo.show();
        combo.showPopup();
        QApplication::processEvents();
        combo.hidePopup();
        benchmark::DoNotOptimize(combo.count());
    }
    state.counters["families"] = double(QFontDatabase::families().size());
}
BENCHMARK(BM_QtFontComboBoxBuildAndOpen)->Unit(benchmark::kMillisecond);

} // namespace
