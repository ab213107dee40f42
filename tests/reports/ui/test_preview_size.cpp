// The preview opens large enough to read: most of the screen, centred on
// it, with the pages shown at the width of the window.
#include "reports/ui/outputstep.h"

#include "fixture/tempdir.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

using namespace tavo;

TEST(Preview, OpensOverMostOfTheScreenAtPageWidth) {
    fixture::TempDir dir;
    QtOutputSinks sinks(nullptr, dir.path());
    std::vector<ReportLine> lines;
    for (int i = 0; i < 60; ++i)
        lines.push_back({std::string(144, 'x'), "1", i == 0});
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    bool seen = false;
    sinks.exec = [&](QDialog& d) {
        seen = true;
        EXPECT_EQ(d.objectName(), "preview");
        // 90 per cent of each side of the screen, centred.
        EXPECT_NEAR(d.width(), screen.width() * 0.9, 2);
        EXPECT_NEAR(d.height(), screen.height() * 0.9, 2);
        d.show();
        QApplication::processEvents();
        EXPECT_NEAR(d.frameGeometry().center().x(), screen.center().x(), 20);
        auto* w = d.findChild<QPrintPreviewWidget*>();
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_EQ(w->zoomMode(), QPrintPreviewWidget::FitToWidth);
        }
        d.reject();
        return 0;
    };
    sinks.preview(lines, layout_named("table1"));
    EXPECT_TRUE(seen);
}

} // namespace
